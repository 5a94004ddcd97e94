#pragma once
// The kind of a result column or parameter, as the engine sees it.

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftLargeint,
    ftTimeStamp,
    ftLongWord,
    ftShortint,
    ftByte,
};
