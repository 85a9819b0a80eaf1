#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/command.h"
#include "plat/docview.h"

// Recent lists beside the class library's own recent files: each with a
// block of menu commands, a registry section and entry names. The framework
// keeps the folders of the last opened files ("Recent Directories").

// A recent list whose menu items are rebuilt when the menu opens.
class CMruFileList : public plat::RecentFileList {
public:
    using Filter = std::function<bool(const std::string& path)>;

    // The block of commands is first_id .. first_id + capacity - 1.
    // library_update: menus are built with the class library's display names
    // (shortened to the display length) instead of this list's.
    CMruFileList(unsigned first_id, std::string section, std::string entry_format, Filter filter, int capacity,
                 unsigned start, bool library_update);
    ~CMruFileList() override;

    unsigned first_id() const { return first_id_; }
    bool owns(unsigned id) const;
    const std::string& placeholder() const { return placeholder_; }

    // The filter's answer; false without one.
    virtual bool AcceptFile(const std::string& path) const;
    // The menu update of an item of the block: builds the items in the
    // command's sub-menu when it carries one.
    virtual void UpdateMenu(plat::CmdUI& ui);
    // Without entries the first item shows the text it had, disabled.
    // Otherwise the block's items are replaced by one "&n name" item per
    // entry (n counted from the start number, modulo 10; "&" in names
    // doubled). A command UI without its menu only enables and names its item.
    virtual void UpdateMenuItems(plat::CmdUI& ui);
    // The entry itself; its file name alone when it lies in cur_dir (a
    // folder ending in a separator, compared without regard to case). A
    // folder entry always shows whole. False for a free entry.
    bool GetDisplayName(std::string& name, int index, const std::string& cur_dir,
                        bool at_least_name = true) const override;

private:
    void update_items(plat::CmdUI& ui, bool library_names);

    unsigned first_id_;
    Filter filter_;
    bool library_update_;
    std::string placeholder_;
    bool placeholder_taken_ = false;
};

// Owns the lists, routes the commands and menu updates of their blocks and
// hands each opened path on to them.
class CMruFileManager : public plat::CmdTarget {
public:
    // Entries are read from and written to the application's profile and
    // opened through its OpenDocumentFile (a folder entry opens File Open there).
    explicit CMruFileManager(plat::WinApp& app);
    ~CMruFileManager() override;

    // The list is read from the profile at once unless dont_read is set.
    CMruFileList* AddList(unsigned first_id, std::string section, std::string entry_format,
                          CMruFileList::Filter filter, int capacity, bool dont_read, unsigned start,
                          bool library_update);
    // AddPathEx with the folder flag; answers false so that the caller also
    // adds the file to the class library's list.
    bool AddPath(const std::string& path);
    // The path made absolute, with folder only up to and including its last
    // separator, goes to the top of every list; the lists are written at once.
    bool AddPathEx(const std::string& path, bool folder);
    // The list whose block holds the id, or null.
    CMruFileList* find_list(unsigned id) const;
    const std::vector<std::unique_ptr<CMruFileList>>& lists() const { return lists_; }

    bool OnCmdMsg(unsigned id, int code, plat::CmdUI* ui, plat::CmdHandlerInfo* info) override;

private:
    plat::WinApp& app_;
    std::vector<std::unique_ptr<CMruFileList>> lists_;
};
