// The engine component: lists, events, clearing, position texts.

#include <gtest/gtest.h>

#include "engine/ScriptEngine.h"

namespace {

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

TEST(EngineTest, PositionText) { EXPECT_EQ(TIBScriptEngine::PositionText({3, 14, 99}), "at line 3, pos 14"); }

}  // namespace
