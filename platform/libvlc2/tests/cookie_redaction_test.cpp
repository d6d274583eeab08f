/*
 * Checks WithoutCookieValue against a table of addresses and what the log should show. Every query
 * parameter named cookie, in any letter case and however often it appears, loses its value up to
 * the next "&" or "#". Names that merely contain the word, a "cookie=" in the path, and empty or
 * bare "?" addresses come back unchanged. Each mismatch is reported with its input address.
 */
#include "libvlc2/cookie_redaction.h"

#include <gtest/gtest.h>

TEST(CookieRedactionTest, LeavesOutEveryCookieValueAndNothingElse) {
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"http://h/e.cgi?action=eventStream&eventId=3&cookie=s3cret&isCrossSite=0",
         "http://h/e.cgi?action=eventStream&eventId=3&cookie=&isCrossSite=0"},
        {"http://h/e.cgi?cookie=s3cret", "http://h/e.cgi?cookie="},
        {"http://h/e.cgi?Cookie=s3cret&a=1", "http://h/e.cgi?Cookie=&a=1"},
        {"http://h/e.cgi?cookie=a&cookie=b", "http://h/e.cgi?cookie=&cookie="},
        {"http://h/e.cgi?cookie=s3cret#part", "http://h/e.cgi?cookie=#part"},
        {"http://h/e.cgi?mycookie=kept&cookies=kept", "http://h/e.cgi?mycookie=kept&cookies=kept"},
        {"http://h/cookie=kept", "http://h/cookie=kept"},
        {"", ""},
        {"?", "?"},
        {"?&&cookie=x&", "?&&cookie=&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutCookieValue(c.address), c.logged) << c.address;
}
