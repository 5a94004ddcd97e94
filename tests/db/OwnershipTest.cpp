// Every wrapper of a client-library handle has one owner: none can be copied,
// so no handle is released or disposed of twice.
#include <gtest/gtest.h>

#include <type_traits>

#include "db/Attachment.h"
#include "db/Charset.h"
#include "db/DpbBuilder.h"
#include "db/Handle.h"
#include "db/Statement.h"
#include "db/Status.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"

namespace {

template <typename T>
constexpr bool kCopyable = std::is_copy_constructible_v<T> || std::is_copy_assignable_v<T>;

TEST(Ownership, HandleWrappersCannotBeCopied) {
    using namespace vesk::db;
    EXPECT_FALSE(kCopyable<Handle<Firebird::IBlob>>);
    EXPECT_FALSE(kCopyable<DpbBuilder>);
    EXPECT_FALSE(kCopyable<Status>);
    EXPECT_FALSE(kCopyable<Converter>);
    EXPECT_FALSE(kCopyable<Attachment>);
    EXPECT_FALSE(kCopyable<Statement>);
    EXPECT_FALSE(kCopyable<TZConnection>);
    EXPECT_FALSE(kCopyable<TZQuery>);
}

}  // namespace
