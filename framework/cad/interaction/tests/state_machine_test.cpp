/*
 * Checks how the state machine keeps its stack of states, routes events and rebuilds the prompt
 * line. TestMachine records each call of handle_event, then runs the handler stored for the
 * current state; handlers answer through the event, with a handled mark, a requested transition, a
 * repeat or a prompt text. An unhandled event goes on to the parent given by parent_state, so one
 * event can leave several records. Tests often start a state, clear the logs, dispatch an event
 * and compare stack, records and prompts. The tests at the end turn to GKT_StateMachine with its
 * state table and context.
 */
#include "framework/cad/interaction/state_machine.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Test states: A (parent P, parent IDLE), B (parent IDLE), C (parent A).
constexpr int kP = 20;
constexpr int kA = 21;
constexpr int kB = 22;
constexpr int kC = 23;

// What handle_event met on arrival: the machine's state and sub-state with the event's code and
// result, before a handler could change them.
struct Seen {
    int state;
    int code;
    int result;
    int substate;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << s.state << ", " << s.code << ", " << s.result << ", " << s.substate << "}";
}

class PromptRecorder : public GKT_PromptSink {
public:
    void set_prompt(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

class TestMachine : public GKT_StateMachineBase {
public:
    using Handler = std::function<void(GKT_Event&)>;

    // The sink is set in the constructor body, when the base and the prompts member both exist.
    TestMachine() : GKT_StateMachineBase(nullptr) { set_prompt_sink(&prompts); }

    // The chain runs C, A, P, IDLE, ROOT, while B goes straight to IDLE. IDLE itself and unknown
    // numbers fall to ROOT.
    int parent_state(int state) const override {
        switch (state) {
            case kA: return kP;
            case kC: return kA;
            case kP:
            case kB: return GKT_S_IDLE;
            default: return GKT_S_ROOT;
        }
    }

    void handle_event(GKT_Event& event) override {
        // Recorded before the handler runs, because a handler may change the event or start
        // another state, whose records then follow this one.
        seen.push_back({current_state(), event.get_code(), event.get_result(), current_substate()});
        auto it = handlers.find(current_state());
        // Without a handler, or with an empty one as in handlers[kA] = {}, the event stays
        // unhandled and climbs on.
        if (it != handlers.end() && it->second) it->second(event);
    }

    // Only the events that are no prompt questions.
    std::vector<Seen> seen_without_prompts() const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.code != PROMPT_LINE_PREFIX && s.code != PROMPT_LINE_SUFFIX) out.push_back(s);
        return out;
    }
    std::vector<int> states() const {
        std::vector<int> out;
        for (const GKT_StateEntry& e : get_stack()) out.push_back(e.state);
        return out;
    }
    void clear_logs() {
        seen.clear();
        prompts.shown.clear();
    }

    std::map<int, Handler> handlers;
    std::vector<Seen> seen;
    PromptRecorder prompts;
};

// Answers 416 and 417 for a state.
TestMachine::Handler with_prompts(std::string prefix, std::string suffix, TestMachine::Handler rest = {}) {
    // An empty suffix is left unanswered instead of answered with empty text, so the question
    // passes to the parent.
    return [=](GKT_Event& e) {
        if (e.get_code() == PROMPT_LINE_PREFIX) e.set_prompt_text(prefix);
        else if (e.get_code() == PROMPT_LINE_SUFFIX) {
            if (!suffix.empty()) e.set_prompt_text(suffix);
        } else if (rest) rest(e);
    };
}

class StateMachineTest : public ::testing::Test {
protected:
    // A test that assigns a handler for IDLE or A replaces the whole entry made here, prompts
    // included.
    void SetUp() override {
        m.handlers[GKT_S_IDLE] = with_prompts("Command", "");
        m.handlers[kA] = with_prompts("Enter point", "esc=quit", [](GKT_Event& e) {
            if (e.get_code() == ESCAPE_KEY) e.finish_to_idle(GKT_RESULT_CANCELLED);
            if (e.get_code() == ENTER_KEY) e.finish_to_idle(GKT_RESULT_COMPLETED);
        });
    }
    TestMachine m;
};

TEST_F(StateMachineTest, StartsInTheQuietBaseState) {
    ASSERT_EQ(m.get_stack().size(), 1u);
    // The fields are event flag, state and sub-state. The base entry has the flag off, whereas a
    // default entry has it on.
    EXPECT_EQ(m.get_stack()[0], (GKT_StateEntry{false, GKT_S_IDLE, GKT_SS_FIRST}));
    EXPECT_EQ(m.current_state(), GKT_S_IDLE);
    EXPECT_EQ(m.current_substate(), GKT_SS_FIRST);
    EXPECT_TRUE(m.seen.empty());
    EXPECT_EQ(GKT_StateEntry{}, (GKT_StateEntry{true, GKT_S_ROOT, GKT_SS_NONE}));
}

TEST_F(StateMachineTest, StartStatePushesWithEventsAndRefreshesThePrompt) {
    m.start_state(kA);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE, kA}));
    EXPECT_EQ(m.get_stack()[1], (GKT_StateEntry{true, kA, GKT_SS_FIRST}));
    // The base is left first, then A is entered. No handler marks ENTERING_STATE as handled, so it
    // climbs from A through P to IDLE. It ends at the base: ROOT gets no record.
    EXPECT_EQ(m.seen_without_prompts(),
              (std::vector<Seen>{{GKT_S_IDLE, LEAVING_STATE, 3, GKT_SS_FIRST},
                                 {kA, ENTERING_STATE, 0, GKT_SS_FIRST},
                                 {kP, ENTERING_STATE, 0, GKT_SS_FIRST},
                                 {GKT_S_IDLE, ENTERING_STATE, 0, GKT_SS_FIRST}}));
    EXPECT_EQ(m.prompts.shown, (std::vector<std::string>{"Enter point [esc=quit]"}));
}

TEST_F(StateMachineTest, ChoosingTheCurrentStateAgainReturnsToBase) {
    m.start_state(kA);
    m.clear_logs();
    // Starting the state that is already on top works as a switch: it is left and nothing is
    // pushed.
    m.start_state(kA);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE}));
    EXPECT_EQ(m.seen_without_prompts().front(), (Seen{kA, LEAVING_STATE, 3, GKT_SS_FIRST}));
    EXPECT_EQ(m.prompts.shown, (std::vector<std::string>{"Command"}));
}

TEST_F(StateMachineTest, PopNeverRemovesTheBaseEntry) {
    // With only the base on the stack a pop does nothing, whether called directly or requested by
    // a handler: no leaving event, no prompt.
    m.pop_state(GKT_RESULT_RETURN);
    GKT_Event pop(LEFT_BUTTON_DOWN, 1);
    m.handlers[GKT_S_IDLE] = [](GKT_Event& e) { e.set_transition(GKT_S_POP, GKT_SS_KEEP); };
    m.dispatch_event(pop);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE}));
    EXPECT_EQ(m.seen, (std::vector<Seen>{{GKT_S_IDLE, LEFT_BUTTON_DOWN, 1, GKT_SS_FIRST}}));
    EXPECT_TRUE(m.prompts.shown.empty());
}

TEST_F(StateMachineTest, UnhandledEventClimbsToTheParentsWithTheChildsSubstate) {
    m.start_state(kC);
    m.set_substate(GKT_SS_SECOND);
    m.handlers[GKT_S_IDLE] = [](GKT_Event& e) {
        if (e.get_code() == LEFT_BUTTON_DOWN) e.set_handled(true);
    };
    m.clear_logs();
    GKT_Event click(nullptr, nullptr, LEFT_BUTTON_DOWN, 0u, 3, 4);
    m.dispatch_event(click);
    EXPECT_TRUE(click.is_handled());
    // Each parent is current while it is asked, but with the child's sub-state SECOND, so its
    // handler can tell how far the child is.
    EXPECT_EQ(m.seen, (std::vector<Seen>{{kC, LEFT_BUTTON_DOWN, 1, GKT_SS_SECOND},
                                         {kA, LEFT_BUTTON_DOWN, 1, GKT_SS_SECOND},
                                         {kP, LEFT_BUTTON_DOWN, 1, GKT_SS_SECOND},
                                         {GKT_S_IDLE, LEFT_BUTTON_DOWN, 1, GKT_SS_SECOND}}));
    // The temporary parent entries are gone; nothing was announced.
    EXPECT_EQ(m.get_stack().back(), (GKT_StateEntry{true, kC, GKT_SS_SECOND}));
    EXPECT_EQ(m.get_stack().size(), 2u);
    EXPECT_TRUE(m.prompts.shown.empty());
}

TEST_F(StateMachineTest, HandledEventStopsAtTheFirstTaker) {
    m.start_state(kC);
    m.handlers[kA] = [](GKT_Event& e) { e.set_handled(true); };
    m.clear_logs();
    GKT_Event move(MOUSE_MOVE, 1);
    m.dispatch_event(move);
    // A takes the event, so P and IDLE are not asked.
    EXPECT_EQ(m.seen.size(), 2u);
    EXPECT_EQ(m.seen.back().state, kA);
}

TEST_F(StateMachineTest, UnknownStatesEndAtTheRootUnhandled) {
    m.start_state(99);
    EXPECT_EQ(m.state_name(99), "99");
    m.clear_logs();
    GKT_Event click(LEFT_BUTTON_DOWN, 1);
    m.dispatch_event(click);
    EXPECT_FALSE(click.is_handled());
    // The climb follows parent_state and not the stack: the parent of 99 is ROOT, so IDLE is not
    // asked although it lies right below 99.
    EXPECT_EQ(m.seen, (std::vector<Seen>{{99, LEFT_BUTTON_DOWN, 1, GKT_SS_FIRST},
                                         {GKT_S_ROOT, LEFT_BUTTON_DOWN, 1, GKT_SS_FIRST}}));
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE, 99}));
}

TEST_F(StateMachineTest, ParentRequestActsOnTheRealStack) {
    // A takes the mark back after asking, so the parent adds its share; the
    // parent's request is the one applied, after the offer.
    m.handlers[kC] = [](GKT_Event& e) {
        if (e.get_code() != LEFT_BUTTON_DOWN) return;
        e.stay_with_substate(GKT_SS_NEXT);
        // Without this the event would count as taken by C and would not reach P.
        e.set_handled(false);
    };
    m.handlers[kP] = [](GKT_Event& e) {
        if (e.get_code() == LEFT_BUTTON_DOWN) e.finish_to_idle(GKT_RESULT_COMPLETED);
    };
    m.start_state(kC);
    m.clear_logs();
    GKT_Event click(LEFT_BUTTON_DOWN, 1);
    m.dispatch_event(click);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE}));
    const std::vector<Seen> seen = m.seen_without_prompts();
    ASSERT_GE(seen.size(), 4u);
    // Records 0 to 2 are the click at C, A and P. The leaving event goes to C, the real top, whose
    // sub-state is still FIRST: the request for NEXT was replaced by the one from P.
    EXPECT_EQ(seen[3], (Seen{kC, LEAVING_STATE, GKT_RESULT_COMPLETED, GKT_SS_FIRST}));
    EXPECT_EQ(m.prompts.shown.back(), "Command");
}

TEST_F(StateMachineTest, ThrowingHandlerLeavesTheStackAsItWas) {
    m.handlers[kP] = [](GKT_Event& e) {
        if (e.get_code() == KEY_DOWN) throw std::runtime_error("bad");
    };
    m.start_state(kC);
    const std::vector<GKT_StateEntry> before = m.get_stack();
    GKT_Event key(nullptr, nullptr, KEY_DOWN, 65);
    // When P throws, temporary entries for A and P lie above C; they have to go while the
    // exception passes through.
    EXPECT_THROW(m.dispatch_event(key), std::runtime_error);
    EXPECT_EQ(m.get_stack(), before);
}

TEST_F(StateMachineTest, StartInsideAHandlerRunsNestedTransitionsFirst) {
    m.handlers[kB] = with_prompts("Second", "");
    m.handlers[kA] = [this](GKT_Event& e) {
        if (e.get_code() == LEFT_BUTTON_DOWN) {
            m.start_state(kB);
            // The nested transition is complete here.
            EXPECT_EQ(m.current_state(), kB);
            e.set_handled(true);
        }
    };
    m.start_state(kA);
    m.clear_logs();
    GKT_Event click(LEFT_BUTTON_DOWN, 1);
    m.dispatch_event(click);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE, kB}));
    // start_state first returns to the base and then pushes B. IDLE is therefore entered and left
    // again in between, and two prompts appear.
    EXPECT_EQ(m.seen_without_prompts(),
              (std::vector<Seen>{{kA, LEFT_BUTTON_DOWN, 1, GKT_SS_FIRST},
                                 {kA, LEAVING_STATE, 3, GKT_SS_FIRST},
                                 {kP, LEAVING_STATE, 3, GKT_SS_FIRST},
                                 {GKT_S_IDLE, LEAVING_STATE, 3, GKT_SS_FIRST},
                                 {GKT_S_IDLE, ENTERING_STATE, 0, GKT_SS_FIRST},
                                 {GKT_S_IDLE, LEAVING_STATE, 3, GKT_SS_FIRST},
                                 {kB, ENTERING_STATE, 0, GKT_SS_FIRST},
                                 {GKT_S_IDLE, ENTERING_STATE, 0, GKT_SS_FIRST}}));
    EXPECT_EQ(m.prompts.shown, (std::vector<std::string>{"Command", "Second"}));
}

TEST_F(StateMachineTest, StartInsideAParentHandlerKeepsTheStartedState) {
    m.handlers[kP] = [this](GKT_Event& e) {
        if (e.get_code() == LEFT_BUTTON_DOWN) {
            // A temporary entry for P is on the stack at this moment. Clearing it afterwards must
            // not remove B instead or change B's event flag.
            m.start_state(kB);
            e.set_handled(true);
        }
    };
    m.handlers[kA] = {};
    m.start_state(kA);
    GKT_Event click(LEFT_BUTTON_DOWN, 1);
    m.dispatch_event(click);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE, kB}));
    EXPECT_TRUE(m.get_stack().back().events);
}

TEST_F(StateMachineTest, CompletedEventLeadsToTheActionNameOfTheNewCurrentState) {
    m.handlers[GKT_S_IDLE] = with_prompts("Command", "", [](GKT_Event& e) {
        if (e.get_code() == ACTION_NAME) e.set_prompt_text("Add Point");
    });
    m.start_state(kA);
    m.clear_logs();

    // What the view does: send the event; when it was handled with result 2, ask for the name.
    GKT_Event enter(ENTER_KEY, GKT_RESULT_RETURN);
    m.dispatch_event(enter);
    ASSERT_TRUE(enter.is_handled());
    ASSERT_EQ(enter.get_result(), GKT_RESULT_COMPLETED);
    GKT_Event name(ACTION_NAME, GKT_RESULT_COMPLETED);
    // A is gone by now, so the question goes to the base, and the answer comes back in the event's
    // prompt text.
    m.dispatch_event(name);
    EXPECT_EQ(name.get_prompt_text(), "Add Point");
    EXPECT_EQ(m.seen.back(), (Seen{GKT_S_IDLE, ACTION_NAME, GKT_RESULT_COMPLETED, GKT_SS_FIRST}));
}

TEST_F(StateMachineTest, EscapeAndEnterFinishWithTheirResults) {
    struct Case {
        int code;
        int result;
    };
    // Both cases share one machine. The second relies on the first having ended in the base: with
    // A still on top, start_state would leave it instead of entering it.
    for (const Case c : {Case{ESCAPE_KEY, GKT_RESULT_CANCELLED}, Case{ENTER_KEY, GKT_RESULT_COMPLETED}}) {
        m.start_state(kA);
        m.clear_logs();
        GKT_Event key(c.code, GKT_RESULT_RETURN);
        m.dispatch_event(key);
        EXPECT_TRUE(key.is_handled());
        EXPECT_EQ(key.get_result(), c.result);
        EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE}));
        EXPECT_EQ(m.current_substate(), GKT_SS_FIRST);
        EXPECT_EQ(m.seen_without_prompts()[1], (Seen{kA, LEAVING_STATE, c.result, GKT_SS_FIRST})) << c.code;
        // The transition's prompt, then the one of the sub-state request.
        EXPECT_EQ(m.prompts.shown, (std::vector<std::string>{"Command", "Command"}));
    }
}

TEST_F(StateMachineTest, PromptFallsBackAndOmitsEmptyBrackets) {
    m.handlers[kP] = with_prompts("Parent prompt", "p");
    m.handlers[kA] = {};
    // C answers only the suffix. The two halves are looked up separately, so the prefix comes from
    // P, two steps up.
    m.handlers[kC] = [](GKT_Event& e) {
        if (e.get_code() == PROMPT_LINE_SUFFIX) e.set_prompt_text("c=close");
    };
    m.start_state(kA);
    EXPECT_EQ(m.prompts.shown.back(), "Parent prompt [p]");
    m.start_state(kC);
    EXPECT_EQ(m.prompts.shown.back(), "Parent prompt [c=close]");
    m.handlers[kB] = with_prompts("Only prefix", "");
    m.start_state(kB);
    // Neither B nor IDLE gives a suffix, so the brackets are left out.
    EXPECT_EQ(m.prompts.shown.back(), "Only prefix");
}

TEST_F(StateMachineTest, PromptIsRebuiltAfterEveryTransitionAndSubstate) {
    // The text depends on the sub-state, which shows that the machine asks for the prompt after
    // the change and not before it.
    m.handlers[kA] = [this](GKT_Event& e) {
        if (e.get_code() == PROMPT_LINE_PREFIX)
            e.set_prompt_text(m.current_substate() == GKT_SS_FIRST ? "First point" : "Next point");
        if (e.get_code() == LEFT_BUTTON_DOWN) e.stay_with_substate(GKT_SS_NEXT);
    };
    m.start_state(kA);
    GKT_Event click(LEFT_BUTTON_DOWN, 1);
    m.dispatch_event(click);
    m.set_substate(GKT_SS_NEXT);  // unchanged: still refreshed
    m.set_substate(GKT_SS_KEEP);  // keep: nothing
    m.start_state(GKT_S_IDLE);
    EXPECT_EQ(m.prompts.shown, (std::vector<std::string>{"First point", "Next point", "Next point", "Command"}));
}

TEST_F(StateMachineTest, QuietPushInheritsTheSubstateAndPopsQuietly) {
    m.handlers[kA] = [](GKT_Event& e) {
        // KEEP on a push hands the sub-state of the entry below, here SECOND, to the new one. The
        // pushed entry is quiet: its event flag is off.
        if (e.get_code() == MIDDLE_BUTTON_DOWN) e.go_to_state(kB, GKT_SS_KEEP);
    };
    m.handlers[kB] = [](GKT_Event& e) {
        if (e.get_code() == MIDDLE_BUTTON_UP) e.set_transition(GKT_S_POP, GKT_SS_KEEP);
    };
    m.start_state(kA);
    m.set_substate(GKT_SS_SECOND);
    m.clear_logs();

    GKT_Event down(MIDDLE_BUTTON_DOWN, 1);
    m.dispatch_event(down);
    EXPECT_EQ(m.get_stack().back(), (GKT_StateEntry{false, kB, GKT_SS_SECOND}));
    GKT_Event up(MIDDLE_BUTTON_UP, 1);
    m.dispatch_event(up);
    EXPECT_EQ(m.get_stack().back(), (GKT_StateEntry{true, kA, GKT_SS_SECOND}));
    // A quiet entry comes and goes without entering or leaving events, so only the two button
    // events are recorded.
    EXPECT_EQ(m.seen, (std::vector<Seen>{{kA, MIDDLE_BUTTON_DOWN, 1, GKT_SS_SECOND},
                                         {kB, MIDDLE_BUTTON_UP, 1, GKT_SS_SECOND}}));
    EXPECT_TRUE(m.prompts.shown.empty());
}

TEST_F(StateMachineTest, RepeatOnEveryPassHandlesTheEventElevenTimes) {
    int passes = 0;
    m.handlers[GKT_S_IDLE] = [&](GKT_Event& e) {
        if (e.get_code() != MOUSE_MOVE) return;
        ++passes;
        EXPECT_FALSE(e.is_handled());
        e.request_repeat();
    };
    GKT_Event move(MOUSE_MOVE, 1);
    // A handler that asks for a repeat each time cannot loop forever: after the first pass and ten
    // repeats the dispatch gives up and returns false.
    EXPECT_FALSE(m.dispatch_event(move));
    EXPECT_EQ(passes, 11);
    EXPECT_EQ(move.get_repeat_count(), 11);
}

TEST_F(StateMachineTest, RepeatAfterQuietPushReachesThePushedState) {
    m.handlers[GKT_S_IDLE] = [](GKT_Event& e) {
        if (e.get_code() == MIDDLE_BUTTON_DOWN) {
            // The event climbs here from A. The push lands on the real stack above A before the
            // repeat, so the second pass starts at B.
            e.go_to_state(kB, GKT_SS_KEEP);
            e.request_repeat();
        }
    };
    m.handlers[kB] = [](GKT_Event& e) { e.set_handled(e.get_code() == MIDDLE_BUTTON_DOWN); };
    m.start_state(kA);
    m.clear_logs();
    GKT_Event down(MIDDLE_BUTTON_DOWN, 1);
    m.dispatch_event(down);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE, kA, kB}));
    EXPECT_EQ(m.seen.back(), (Seen{kB, MIDDLE_BUTTON_DOWN, 1, GKT_SS_FIRST}));
}

TEST_F(StateMachineTest, BackToBaseFromADeepStackLeavesEveryEventedState) {
    m.handlers[kA] = {};
    m.start_state(kA);
    m.push_state(kB, true);
    m.push_state(kC, false);
    m.push_state(kP, true);
    m.clear_logs();
    m.apply_transition(GKT_S_IDLE, GKT_RESULT_COMPLETED);
    EXPECT_EQ(m.states(), (std::vector<int>{GKT_S_IDLE}));
    std::vector<Seen> own;  // what the stack's own states received, without the parents' shares
    // A parent's share has the same code and result as the record before it. Leaving and entering
    // alternate here, so the first record of each run belongs to the stack's own state.
    for (const Seen& s : m.seen_without_prompts())
        if (own.empty() || !(s.code == own.back().code && s.result == own.back().result)) own.push_back(s);
    // The popped entry's flag decides on both events. P has it on: P is left and C, now on top, is
    // entered. C is quiet: it goes without a leaving event, and B is not entered before being left
    // itself.
    EXPECT_EQ(own, (std::vector<Seen>{{kP, LEAVING_STATE, 2, GKT_SS_FIRST},
                                      {kC, ENTERING_STATE, 0, GKT_SS_FIRST},
                                      {kB, LEAVING_STATE, 2, GKT_SS_FIRST},
                                      {kA, ENTERING_STATE, 0, GKT_SS_FIRST},
                                      {kA, LEAVING_STATE, 2, GKT_SS_FIRST},
                                      {GKT_S_IDLE, ENTERING_STATE, 0, GKT_SS_FIRST}}));
}

TEST_F(StateMachineTest, SubstateHookSeesTheEntryBeforeTheChange) {
    struct HookMachine : TestMachine {
        // Runs while the entry still holds the old sub-state, so old and new can be compared. KEEP
        // is no change and does not reach it.
        void substate_changing(const GKT_StateEntry& entry, int new_substate) override {
            calls.push_back({entry.substate, new_substate});
        }
        std::vector<std::pair<int, int>> calls;
    } h;
    h.set_substate(GKT_SS_SECOND);
    h.set_substate(GKT_SS_KEEP);
    EXPECT_EQ(h.calls, (std::vector<std::pair<int, int>>{{GKT_SS_FIRST, GKT_SS_SECOND}}));
}

TEST(StateMachineNames, EventNamesFollowTheTable) {
    TestMachine m;
    struct Case {
        int code;
        const char* name;
    };
    // A code without a name comes back as decimal text, negative ones included.
    const Case cases[] = {
        {300, "DEL_KEY"},         {301, "ESCAPE_KEY"},         {302, "ENTER_KEY"},
        {305, "EQUIVALENT_TO_ENTER_KEY"}, {310, "CLOSE_KEY"},  {311, "311"},
        {399, "399"},             {400, "LEFT_BUTTON_DOUBLE_DOWN"}, {406, "MIDDLE_BUTTON_DOUBLEDOWN"},
        {409, "MOUSE_WHEEL"},     {412, "SET_CURSOR"},         {415, "MOUSE_HOVER_POINT"},
        {417, "PROMPT_LINE_SUFFIX"}, {418, "418"},             {419, "419"},
        {-1, "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(m.event_name(c.code), c.name) << c.code;
    EXPECT_EQ(m.state_name(10003), "10003");
}

TEST(FrameworkStateMachine, StateTableGivesNamesAndParents) {
    GKT_Context root;
    GKT_StateMachine m(&root);
    // The given context becomes the parent of the machine's own. It is declared first and so
    // outlives the machine.
    EXPECT_EQ(m.get_context().get_parent(), &root);
    struct Case {
        int state;
        const char* name;
        int parent;
    };
    // 10002, 10004 and 10038 have no name, so they give their number and the parent 10000. 10037
    // has a name, yet its parent is 10000 as well and not the base 10003.
    const Case cases[] = {
        {10003, "GKT_S_IDLE", 10000},          {10004, "10004", 10000},
        {10005, "GKT_S_ZOOM_WINDOW", 10003},   {10009, "GKT_S_VERTEX_MOVE", 10010},
        {10014, "GKT_S_ADD_POLYGON", 10013},   {10019, "GKT_S_ENTITY_COPY", 10015},
        {10028, "GKT_S_ADD_TOOLS_CIRCLE", 10027}, {10030, "GKT_S_ADD_TOOLS_PENCIL", 10031},
        {10035, "GKT_S_ADD_TOOLS_DIM_WIDTH", 10034}, {10037, "GKT_S_TOOLS_ERASER", 10000},
        {10038, "10038", 10000},               {10002, "10002", 10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.state_name(c.state), c.name) << c.state;
        EXPECT_EQ(m.parent_state(c.state), c.parent) << c.state;
    }
    // Every chain of the table reaches the base before the root.
    for (int s = 10005; s <= 10036; ++s) {
        // The range stops before 10037, whose chain bypasses the base. A parent can have the
        // higher number, as 10031 above 10030, so each chain is followed step by step.
        int p = s;
        // Ten steps at most, so a loop in the table would fail the check below instead of running
        // without end.
        int steps = 0;
        while (p != GKT_S_IDLE && p != GKT_S_ROOT && steps++ < 10) p = m.parent_state(p);
        EXPECT_EQ(p, GKT_S_IDLE) << s;
    }
}

TEST(FrameworkStateMachine, DocumentContextReachesTheMachine) {
    GKT_Context root;
    GKT_StateMachine m(&root);
    // Set on the root alone; the machine's own context finds it through its parent.
    root.set_state_machine(&m);
    EXPECT_EQ(m.get_context().get_state_machine(), &m);
}

}  // namespace
