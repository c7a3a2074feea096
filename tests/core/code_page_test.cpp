#include "core/code_page.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(CodePage1256, RoundTripsPersianText)
{
    const QString text = "نرگس کريمي 1402";
    const QByteArray bytes = EncodeCp1256(text);
    EXPECT_EQ(bytes.size(), text.size()); // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xE4); // noon
    EXPECT_EQ(DecodeCp1256(bytes), text);
}

} // namespace
} // namespace qelvan
