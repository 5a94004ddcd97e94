// Every wrapper of a client-library handle has one owner: none can be copied,
// so no handle is released or disposed of twice. Checked as this file compiles.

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

using namespace vesk::db;
static_assert(!kCopyable<Handle<Firebird::IBlob>>);
static_assert(!kCopyable<DpbBuilder>);
static_assert(!kCopyable<Status>);
static_assert(!kCopyable<Converter>);
static_assert(!kCopyable<Attachment>);
static_assert(!kCopyable<Statement>);
static_assert(!kCopyable<TZConnection>);
static_assert(!kCopyable<TZQuery>);

}  // namespace
