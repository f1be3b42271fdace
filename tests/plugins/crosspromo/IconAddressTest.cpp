/*
 * Checks how ResolveAddress turns an icon reference into a full address, using a table of
 * references against one list address, then two bases that lack a path or are empty.
 */
#include <gtest/gtest.h>

#include "plugins/crosspromo/IconAddress.h"

using Halvo::CrossPromoPlugin::ResolveAddress;

TEST(IconAddressTest, ReferencesResolveAgainstTheListAddress) {
    // Three directories deep, so "../../" drops CrossPromotion and File-Hosting and leaves
    // /Morvelkit/, while five ".." steps run out at the root.
    const std::string list = "http://127.0.0.1:8080/Morvelkit/File-Hosting/CrossPromotion/app.json";
    struct Case {
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"https://cdn.example.org/icons/a.png", "https://cdn.example.org/icons/a.png"},
        {"Icons/a.png", "http://127.0.0.1:8080/Morvelkit/File-Hosting/CrossPromotion/Icons/a.png"},
        {"./Icons/a.png",
         "http://127.0.0.1:8080/Morvelkit/File-Hosting/CrossPromotion/Icons/a.png"},
        {"../../icons/a.png?v=2", "http://127.0.0.1:8080/Morvelkit/icons/a.png?v=2"},
        {"../../../../../a.png", "http://127.0.0.1:8080/a.png"},  // never above the root
        {"/icons/a.png", "http://127.0.0.1:8080/icons/a.png"},
        {"//other.example.org/a.png", "http://other.example.org/a.png"},
        {"Icons/./x/../a.png#top",
         "http://127.0.0.1:8080/Morvelkit/File-Hosting/CrossPromotion/Icons/a.png#top"},
        {"..", "http://127.0.0.1:8080/Morvelkit/File-Hosting/"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed reference tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAddress(list, c.reference), c.resolved) << c.reference;

    // A base with no path still needs a slash between host and file name.
    EXPECT_EQ(ResolveAddress("http://host.example", "a.png"), "http://host.example/a.png");
    // Without a base address a relative reference stays as it is (and will not download).
    EXPECT_EQ(ResolveAddress("", "Icons/a.png"), "Icons/a.png");
}
