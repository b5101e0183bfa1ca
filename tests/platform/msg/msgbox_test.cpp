/*
 * Checks msg::Script, which takes the place of the message box while it lives: each show call is
 * recorded with its text and title and answered from the queued answers in order, and a nested
 * script hands back to the outer one when it ends.
 */
#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

TEST(MsgBox, ScriptRecordsAndAnswersInOrderThenDefaults)
{
    msg::Script script;
    script.answer(msg::Answer::No);
    EXPECT_EQ(msg::show("¿Desea grabar?", msg::Buttons::YesNo, msg::Icon::Question, "Título"),
              msg::Answer::No);
    // The one queued answer is spent, so this call is not answered from the queue; the test
    // expects Cancel.
    EXPECT_EQ(msg::show("otra", msg::Buttons::YesNoCancel, msg::Icon::Question, "", 2),
              msg::Answer::Cancel);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text, "¿Desea grabar?");
    EXPECT_EQ(script.shown()[0].title, "Título");
}

TEST(MsgBox, ScriptsNestAndRestoreTheOuterHandler)
{
    msg::Script outer;
    {
        msg::Script inner;
        msg::show("dentro");
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    // Shown after the inner script ended, so only the outer one records it.
    msg::show("fuera");
    ASSERT_EQ(outer.shown().size(), 1u);
    EXPECT_EQ(outer.shown()[0].text, "fuera");
}
