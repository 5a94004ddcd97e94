// The engine component: lists, events, clearing.

#include <gtest/gtest.h>

#include "engine/ScriptEngine.h"

namespace {

// Clear works on an engine never parsed; the IFEXISTS directive is listed apart from the two
// statements, and Clear empties both lists but keeps the script text.
TEST(EngineTest, ClearEmptiesListsAndKeepsText) {
    TIBScriptEngine engine;
    engine.Clear();
    engine.SetScriptText("{$IFEXISTS q} A; {$ENDIF} B;");
    engine.ParseScript();
    ASSERT_EQ(engine.Statements().size(), 2u);
    ASSERT_EQ(engine.Directives().size(), 1u);
    engine.Clear();
    EXPECT_TRUE(engine.Statements().empty());
    EXPECT_TRUE(engine.Directives().empty());
    EXPECT_EQ(engine.Script().Text(), "{$IFEXISTS q} A; {$ENDIF} B;");
}

}  // namespace
