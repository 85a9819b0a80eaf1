#include "plat/message_box.h"

#include <gtest/gtest.h>

#include "plat/types.h"
#include "platform/testing/message_box_recorder.h"

using namespace plat;

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
    struct Case {
        unsigned flags;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(default_message_box_answer(c.flags), c.answer);
    }
}

TEST(MessageBox, RecorderAnswersFromItsScriptAndRestoresThePreviousHandler) {
    {
        fake::MessageBoxRecorder outer;
        outer.answer_next(IDNO);
        {
            fake::MessageBoxRecorder inner;
            inner.answer_next(IDCANCEL);
            EXPECT_EQ(message_box("first", "Quarvel", MB_YESNOCANCEL), IDCANCEL);
            EXPECT_EQ(message_box("second", "", MB_YESNO), IDYES);
            ASSERT_EQ(inner.boxes().size(), 2u);
            EXPECT_EQ(inner.boxes()[0].text, "first");
            EXPECT_EQ(inner.boxes()[0].caption, "Quarvel");
            EXPECT_EQ(inner.boxes()[1].flags, unsigned(MB_YESNO));
        }
        EXPECT_EQ(message_box("third", "", MB_YESNO), IDNO);
        ASSERT_EQ(outer.boxes().size(), 1u);
        EXPECT_EQ(outer.boxes()[0].text, "third");
    }
}
