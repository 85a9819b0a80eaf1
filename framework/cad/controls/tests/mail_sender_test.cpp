// The mail service with a stand-in for xdg-email first on the PATH: a
// script that records its arguments and ends as the test asks.
#include "framework/cad/controls/mail_sender.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/tests/mail_stand_in.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using plat::fake::ScopedEnv;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MailSenderTest : public ::testing::Test {
protected:
    MailSenderTest() {
        mail_test::WriteStandIn(bin_ / CMailSender::kMailTool);
        CMailSender::ForgetAvailability();
    }
    ~MailSenderTest() override { CMailSender::ForgetAvailability(); }

    fs::path model(const std::string& name, const std::string& text = "model text") {
        const fs::path file = models_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
    bool finished() { return mail_test::WaitForSends(); }
    Strings recorded() const { return mail_test::RecordedArgs(record_); }

    TempFolder home_{"mail-home"};
    TempFolder bin_{"mail-bin"};
    TempFolder models_{"mail-models"};
    fs::path record_ = home_ / "args";
    ScopedEnv state_{"XDG_STATE_HOME", home_.path().string()};
    ScopedEnv path_{"PATH", bin_.path().string()};
    ScopedEnv record_env_{"MAIL_RECORD", record_.string()};
    plat::fake::MessageBoxRecorder boxes_;
};

TEST_F(MailSenderTest, TheToolsEndDecidesTheMessage) {
    const std::string failed = CMailSender::kMailSendFailedText;
    struct Case {
        const char* name;
        std::string end;
        std::string says;
        std::string message;  // empty: none
    };
    const Case cases[] = {
        {"taken", "0", "", ""},
        {"a bad argument", "1", "xdg-email: unexpected option", failed + "\n\nxdg-email: unexpected option"},
        {"a file it cannot find", "2", "", failed + "\n\nxdg-email ended with status 2"},
        {"no mail program to hand it to", "3", "no mailer", CMailSender::kNoMailSystemText},
        {"the mail program failed", "4", "mailer failed", failed + "\n\nmailer failed"},
        {"killed", "kill", "", failed + "\n\nxdg-email was ended by signal 9"},
    };
    CMailSender mail;
    ASSERT_TRUE(mail.IsMapiAvailable());
    const fs::path file = model("plain.fea");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        const ScopedEnv end("MAIL_END", c.end), says("MAIL_SAYS", c.says);
        EXPECT_TRUE(mail.SendDocumentByMail({file}, {"plain.fea"}));
        ASSERT_TRUE(finished());
        if (c.message.empty()) {
            EXPECT_TRUE(boxes_.boxes().empty());
        } else {
            ASSERT_EQ(boxes_.boxes().size(), 1u);
            EXPECT_EQ(boxes_.boxes()[0].text, c.message);
        }
    }
    EXPECT_EQ(read_file(file), "model text") << "the model is never changed";
}

// Names that a shell line would split or run are one argument each; a long
// path is passed whole; the copy the tool gets outlives the caller's file.
TEST_F(MailSenderTest, EachCopyIsOneArgumentWhateverItsName) {
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(60, 'f') + ".fea";
    struct Case {
        const char* name;
        std::string file;
        std::string attachment;
    };
    const Case cases[] = {
        {"blanks", "my model.fea", "my model.fea"},
        {"quotes and a semicolon", "it's \"x\"; rm -rf ~.fea", "it's \"x\"; rm -rf ~.fea"},
        {"a path of 300 characters and more", deep, std::string(60, 'f') + ".fea"},
        {"a name beginning with a dash", "-model.fez", "-model.fez"},
    };
    CMailSender mail;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = model(c.file, c.name);
        EXPECT_GE(file.string().size(), c.file.size());
        ASSERT_TRUE(mail.SendDocumentByMail({file}, {c.attachment}));
        fs::remove(file);
        ASSERT_TRUE(finished());
        EXPECT_TRUE(boxes_.boxes().empty());
        const Strings args = recorded();
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "--attach");
        const fs::path copy = args[1];
        EXPECT_EQ(copy.filename().string(), c.attachment);
        EXPECT_TRUE(copy.is_absolute());
        EXPECT_EQ(read_file(copy), c.name) << "the copy stays for the mail program";
    }
}

TEST_F(MailSenderTest, SeveralFilesAreAttachedUnderTheirNamesInOrder) {
    CMailSender mail;
    const fs::path fea = model("stage 2/tmp1234.fea", "fea"), kgw = model("stage 2/tmp1234.kgw", "kgw");
    ASSERT_TRUE(mail.SendDocumentByMail({fea, kgw, kgw}, {"Tunnel.fea", "Tunnel.kgw", ""}));
    ASSERT_TRUE(finished());
    const Strings args = recorded();
    ASSERT_EQ(args.size(), 6u);
    const Strings names{fs::path(args[1]).filename().string(), fs::path(args[3]).filename().string(),
                        fs::path(args[5]).filename().string()};
    EXPECT_EQ(names, (Strings{"Tunnel.fea", "Tunnel.kgw", "tmp1234.kgw"})) << "a missing name is the file's own";
    EXPECT_EQ(read_file(args[3]), "kgw");
}

TEST_F(MailSenderTest, AttachmentsOlderThanADayGoAtTheNextSend) {
    CMailSender mail;
    const fs::path file = model("a.fea");
    ASSERT_TRUE(mail.SendDocumentByMail({file}, {"a.fea"}));
    ASSERT_TRUE(finished());
    const fs::path first = fs::path(recorded()[1]).parent_path();
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(mail.SendDocumentByMail({file}, {"a.fea"}));
    ASSERT_TRUE(finished());
    const fs::path second = fs::path(recorded()[1]).parent_path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first)) << "a fresh folder stays";
    fs::last_write_time(first, fs::file_time_type::clock::now() - std::chrono::hours(25));
    ASSERT_TRUE(mail.SendDocumentByMail({file}, {"a.fea"}));
    ASSERT_TRUE(finished());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(MailSenderTest, WithoutTheToolTheServiceIsNotOfferedAndASendDoesNothing) {
    CMailSender mail;
    {
        const ScopedEnv no_tool("PATH", models_.path().string());
        EXPECT_FALSE(mail.IsMapiAvailable());
        EXPECT_FALSE(mail.SendDocumentByMail({model("a.fea")}, {"a.fea"}));
    }
    EXPECT_FALSE(mail.IsMapiAvailable()) << "the answer is taken once";
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(MailSenderTest, AToolGoneSinceItWasFoundOrAMissingFileIsTold) {
    CMailSender mail;
    ASSERT_TRUE(mail.IsMapiAvailable());
    EXPECT_FALSE(mail.SendDocumentByMail({models_ / "gone.fea"}, {"gone.fea"}));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(std::string(CMailSender::kMailSendFailedText) + "\n\n" +
                                               (models_ / "gone.fea").string() + ": ",
                                           0),
              0u)
        << boxes_.boxes()[0].text;

    fs::remove(bin_ / CMailSender::kMailTool);
    EXPECT_TRUE(mail.IsMapiAvailable()) << "asked once per process";
    EXPECT_FALSE(mail.SendDocumentByMail({model("a.fea")}, {"a.fea"}));
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[1].text, CMailSender::kNoMailSystemText);
    EXPECT_EQ(CMailSender::SendsInProgress(), 0);

    std::ofstream(bin_ / CMailSender::kMailTool) << "not a program";
    ::chmod((bin_ / CMailSender::kMailTool).c_str(), 0600);
    const ScopedEnv path("PATH", bin_.path().string());
    EXPECT_FALSE(mail.SendDocumentByMail({model("a.fea")}, {"a.fea"}));
    ASSERT_EQ(boxes_.boxes().size(), 3u);
    EXPECT_EQ(boxes_.boxes()[2].text.rfind(CMailSender::kMailNotStartedText, 0), 0u) << boxes_.boxes()[2].text;
}

}  // namespace
