// The data of a shared page: what vh-page --share writes reads back as it
// was, and what a reader is given by a hostile or damaged page is refused
// with the reason, never half read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/hex_grid.h"
#include "share_data/share_data.h"

namespace vh {
namespace {

SharedGame Sample() {
    SharedGame g;
    g.game = "2950.012";
    g.from = "elna";
    g.turn = 14;
    g.records.resize(kHexCount);
    g.records[5].Name = PaddedName("Merrowford");
    g.records[5].Size = 3;
    g.records[1715].Bridges = 63;
    g.stamps = {{6, FactGroup::Centre, 14, ""}, {6, FactGroup::DarkArmy, 13, "tovan"}, {1716, FactGroup::Bridges, 2, ""}};
    // A text that tries to end the element, and one in other scripts.
    g.notes = {{6, "dark army seen moving north </script><b>&amp;", "eye,flag", 14, true, ""},
               {900, "\u00c4lvbrücke \u2014 \u6cb3", "", 3, true, "tovan"}};
    return g;
}

TEST(ShareData, ReadsBackWhatWasWritten) {
    const SharedGame g = Sample();
    const std::string page = WithShareElement("<html><body><p>map</p></body></html>", g);
    EXPECT_NE(page.find("<p>map</p>" + std::string(kShareElementStart)), std::string::npos);
    // Nothing in the data closes its element or opens another.
    const std::string element = ShareElement(g);
    EXPECT_EQ(element.find("</script>"), element.size() - 9);
    EXPECT_EQ(element.find('<', 1), element.size() - 9);
    std::string error;
    const auto back = ReadShareElement(page, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, g);
}

TEST(ShareData, LeavesOutEveryNoteThatIsNotShared) {
    SharedGame g = Sample();
    g.notes.insert(g.notes.begin() + 1, {70, "my secret plan", "", 9, false, ""});
    EXPECT_EQ(ShareElement(g).find("secret"), std::string::npos);
    std::string error;
    const auto back = ReadShareElement(ShareElement(g), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->notes, Sample().notes);
}

TEST(ShareData, RefusesWhatIsNotItsForm) {
    const std::string good = ShareElement(Sample());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string records = good.substr(good.find("\"records\":\"") + 11, 40);
    struct Case {
        const char* what;
        std::string page;
        const char* reason;
    };
    const Case cases[] = {
        {"no element", "<html><body></body></html>", "holds no shared data"},
        {"cut off before its end", good.substr(0, good.size() / 2), "cut off"},
        {"cut off JSON", good.substr(0, good.size() / 2) + "</script>", "not JSON"},
        {"a second element", good + good, "more than one"},
        {"another form", replaced("\"format\":\"varnholt-share\"", "\"format\":\"other\""), "not of the form"},
        {"a newer version", replaced("\"version\":1", "\"version\":2"), "version 2, which this program does not know"},
        {"no version", replaced("\"version\":1", "\"version\":\"1\""), "no version number"},
        {"a huge turn", replaced("\"turn\":14", "\"turn\":99999999999999999999999"), "the turn"},
        {"a negative turn", replaced("\"turn\":14", "\"turn\":-1"), "the turn"},
        {"a fractional turn", replaced("\"turn\":14", "\"turn\":14.5"), "the turn"},
        {"bad base64", replaced(records, "!!!!" + records.substr(4)), "not base64"},
        {"base64 of a length no base64 has", replaced(records, records.substr(3)), "not base64"},
        {"base64 of too few records", replaced(records, records.substr(4)), "holds 72069 bytes of records"},
        {"records too short", replaced(records, ""), "bytes of records where a game holds 72072"},
        {"a stamp off the map", replaced("[1716,4,2,\"\"]", "[1717,4,2,\"\"]"), "names no hex"},
        {"a stamp of hex 0", replaced("[1716,4,2,\"\"]", "[0,4,2,\"\"]"), "names no hex"},
        {"a stamp of no group", replaced("[1716,4,2,\"\"]", "[1716,5,2,\"\"]"), "names no hex, group"},
        {"a stamp's huge turn", replaced("[1716,4,2,\"\"]", "[1716,4,4294967297,\"\"]"), "names no hex, group or turn"},
        {"a stamp given twice", replaced("[1716,4,2,\"\"]", "[6,0,2,\"\"]"), "twice"},
        {"a stamp of three fields", replaced("[1716,4,2,\"\"]", "[1716,4,2]"), "damaged"},
        {"a note off the map", replaced("\"hex\":900", "\"hex\":4000"), "a note"},
        {"two notes on one hex", replaced("\"hex\":900", "\"hex\":6"), "two notes on one hex"},
        {"a note without text", replaced("\"text\":\"\u00c4", "\"words\":\"\u00c4"), "a note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ReadShareElement(c.page, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ShareData, Base64BothWays) {
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 250, 251, 252, 253};
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(FromBase64(Base64(part)), part) << n;
    }
    EXPECT_EQ(Base64(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    for (const char* bad : {"TWE", "T=E=", "TW==TWE=", "TW E", "TWE\n"}) EXPECT_FALSE(FromBase64(bad)) << bad;
}

}  // namespace
}  // namespace vh
