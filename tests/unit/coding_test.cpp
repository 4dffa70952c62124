/*
 * Holds the stored form of customers and bills to literal bytes, so that a change of format fails
 * here even when encoding and decoding still agree with each other. Two tests compare whole images
 * with bytes written out by hand, and one takes records through encoding and back. The rest try
 * long, dirty and unterminated names and a change of single fields in place. Integers and floats
 * are expected with their lowest byte first, names in fields of 20 bytes.
 */
#include "storage/coding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace storage;

std::string bytes(const unsigned char* p, std::size_t n) {
    return {reinterpret_cast<const char*>(p), n};
}

TEST(Coding, CustomerImageIsTheExactTwentyEightBytes) {
    customer c;
    c.name = make_name("Ann Lee");
    c.number = 7;
    c.price = 2.5f;
    customer_image image = encode(c);
    // The lengths are given because the literals hold zero bytes, at which a string made from the
    // pointer alone would end. The 7 characters and 13 zeros fill the name's 20 bytes; 2.5f is
    // 0x40200000.
    const std::string expected = std::string("Ann Lee") + std::string(13, '\0') +
                                 std::string("\x07\x00\x00\x00", 4) +
                                 std::string("\x00\x00\x20\x40", 4);
    EXPECT_EQ(bytes(image.data(), image.size()), expected);
}

TEST(Coding, BillImageHasEveryFieldAtItsOffset) {
    bill b;
    b.number = 0x01020304;
    b.customer_number = -2;
    b.name = make_name("Bo");
    b.price = 7.3f;
    b.units = 120;
    bill_image image = encode(b);
    // The number stands at 0, the customer number at 4, the name at 8, the price at 28 and the
    // units at 32. The four different bytes of 0x01020304 would show a wrong byte order.
    const std::string expected = std::string("\x04\x03\x02\x01", 4) +
                                 std::string("\xfe\xff\xff\xff", 4) + std::string("Bo") +
                                 std::string(18, '\0') + std::string("\x9a\x99\xe9\x40", 4) +
                                 std::string("\x78\x00\x00\x00", 4);
    EXPECT_EQ(bytes(image.data(), image.size()), expected);
}

TEST(Coding, RecordsSurviveARoundTrip) {
    bill b;
    b.number = 2147483647;
    b.customer_number = -2147483647 - 1;
    b.name = make_name("Mary Ann Smith");
    b.price = -0.125f;
    b.units = -3;
    bill back = decode_bill(encode(b).data());
    EXPECT_EQ(back.number, b.number);
    EXPECT_EQ(back.customer_number, b.customer_number);
    EXPECT_EQ(name_text(back.name), "Mary Ann Smith");
    EXPECT_EQ(back.price, b.price);
    EXPECT_EQ(back.units, b.units);

    customer c;
    c.name = make_name("");
    c.number = 3;
    c.price = 1e30f;
    customer cback = decode_customer(encode(c).data());
    EXPECT_EQ(name_text(cback.name), "");
    EXPECT_EQ(cback.number, 3);
    EXPECT_EQ(cback.price, 1e30f);
}

TEST(Coding, NamesKeepNineteenCharactersAndAZero) {
    name_field name = make_name("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(name_text(name), "abcdefghijklmnopqrs");
    EXPECT_EQ(name[19], '\0');
}

TEST(Coding, BytesAfterTheTerminatorAreIgnoredAndWrittenAsZeros) {
    customer_image stored{};
    std::memcpy(stored.data(), "Al\0garbage-garbage", 19);
    customer c = decode_customer(stored.data());
    EXPECT_EQ(name_text(c.name), "Al");
    EXPECT_EQ(name_text(stored.data() + customer_layout::name), "Al");
    customer_image again = encode(c);
    EXPECT_EQ(bytes(again.data(), 20), std::string("Al") + std::string(18, '\0'));
}

TEST(Coding, DamagedNameWithoutTerminatorIsReadWithinItsField) {
    customer_image stored{};
    std::memset(stored.data(), 'x', 20);
    customer c = decode_customer(stored.data());
    EXPECT_EQ(name_text(c.name).size(), 20u);
    EXPECT_EQ(name_text(stored.data() + customer_layout::name), std::string(20, 'x'));
    // Written back, it gets its terminator.
    EXPECT_EQ(encode(c)[19], '\0');
}

TEST(Coding, OneFieldEncodedInPlaceLeavesTheOtherBytesAsStored) {
    bill_image stored{};
    // A filler that is neither zero nor part of the new values, so a write outside the name at 8
    // to 27 or the price at 28 to 31 would show.
    std::memset(stored.data(), 0x5a, stored.size());
    encode_name(stored.data() + bill_layout::name, make_name("Al"));
    encode_float(stored.data() + bill_layout::price, 2.5F);
    bill b = decode_bill(stored.data());
    EXPECT_EQ(name_text(b.name), "Al");
    EXPECT_EQ(bytes(stored.data() + bill_layout::name, 20),
              std::string("Al") + std::string(18, '\0'));
    EXPECT_EQ(b.price, 2.5F);
    EXPECT_EQ(bytes(stored.data(), bill_layout::name), std::string(8, '\x5a'));
    EXPECT_EQ(bytes(stored.data() + bill_layout::units, 4), std::string(4, '\x5a'));
}

}  // namespace
