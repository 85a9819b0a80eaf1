#include <filesystem>

#include <gtest/gtest.h>

#include "framework/cad/controls/folder_dialog.h"
#include "plat/types.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace {

TEST(FolderDialog, AnswersIdokWithTheChosenFolder) {
    TempFolder folder("folder-dialog");
    plat::fake::CommonDialogRecorder dialogs;
    dialogs.answer_folder(folder.path());
    CFolderDialog dialog("Copy Folder", folder.path().c_str());
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetPathName(), folder.path());
    ASSERT_EQ(dialogs.folder_requests().size(), 1u);
    EXPECT_EQ(dialogs.folder_requests()[0].title, "Copy Folder");
    EXPECT_EQ(dialogs.folder_requests()[0].initial_folder, folder.path());
    EXPECT_EQ(dialogs.folder_requests()[0].flags, CFolderDialog::BIF_RETURNONLYFSDIRS);
}

TEST(FolderDialog, CancellingAnswersMinusOneAndANonFolderIdcancel) {
    plat::fake::CommonDialogRecorder dialogs;
    CFolderDialog dialog("Copy Folder");
    EXPECT_EQ(dialog.DoModal(), -1);
    dialogs.answer_folder("relative/place");
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().empty());
}

TEST(FolderDialog, AnInvalidPathAsksWhetherToGoOn) {
    TempFolder folder("folder-dialog");
    plat::fake::CommonDialogRecorder dialogs;
    plat::fake::MessageBoxRecorder boxes;
    const std::filesystem::path missing = folder.path() / "not" / "there";
    // No: the chooser opens again, where the user was going.
    dialogs.answer_folder(missing);
    boxes.answer_next(plat::IDNO);
    dialogs.answer_folder(folder.path());
    CFolderDialog dialog("Copy Folder");
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetPathName(), folder.path());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The path entered is not valid! Continue ?");
    EXPECT_EQ(boxes.boxes()[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2);
    ASSERT_EQ(dialogs.folder_requests().size(), 2u);
    EXPECT_EQ(dialogs.folder_requests()[1].initial_folder, folder.path());

    // Yes: the chooser closes without a folder.
    dialogs.answer_folder(missing);
    boxes.answer_next(plat::IDYES);
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().empty());
}

}  // namespace
