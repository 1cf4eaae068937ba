// The start's font configuration against the one fontconfig's own start makes: the same fonts for the
// same requests, kept by fontconfig afterwards, and fontconfig's fallback when the files are missing.
#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The file and face index Config chooses for Request, after the substitutions the configuration makes.
std::string Choice(FcConfig* Config, const char* Request) {
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Request));
    FcConfigSubstitute(Config, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result;
    FcPattern* Match = FcFontMatch(Config, Pattern, &Result);
    FcPatternDestroy(Pattern);
    if (!Match) return "no match";
    FcChar8* File = nullptr;
    int Index = 0;
    FcPatternGetString(Match, FC_FILE, 0, &File);
    FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
    std::string Text = File ? reinterpret_cast<const char*>(File) : "no file";
    FcPatternDestroy(Match);
    return Text + "#" + std::to_string(Index);
}

// The substitutions alone: the list of families Config asks for in place of Request.
std::string Substituted(FcConfig* Config, const char* Request) {
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Request));
    FcConfigSubstitute(Config, Pattern, FcMatchPattern);
    FcChar8* Text = FcNameUnparse(Pattern);
    std::string Result = reinterpret_cast<const char*>(Text);
    FcStrFree(Text);
    FcPatternDestroy(Pattern);
    return Result;
}

// How many configuration files Config lists without using them: the templates fontconfig's own start
// reads for listing.
int UnusedFiles(FcConfig* Config) {
    FcConfigFileInfoIter Iter;
    FcConfigFileInfoIterInit(Config, &Iter);
    int Count = 0;
    do {
        FcChar8* Name = nullptr;
        FcChar8* Description = nullptr;
        FcBool Enabled = FcFalse;
        if (!FcConfigFileInfoIterGet(Config, &Iter, &Name, &Description, &Enabled)) break;
        Count += !Enabled;
        FcStrFree(Name);
        FcStrFree(Description);
    } while (FcConfigFileInfoIterNext(Config, &Iter));
    return Count;
}

class FontConfigurationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Platform::LoadFontConfiguration();
        s_loaded = FcConfigGetCurrent();
    }
    static FcConfig* s_loaded;
};

FcConfig* FontConfigurationTest::s_loaded = nullptr;

TEST_F(FontConfigurationTest, ChoosesTheFontsFontconfigsOwnStartChooses) {
    FcConfig* Own = FcInitLoadConfigAndFonts();
    ASSERT_NE(Own, nullptr);
    ASSERT_NE(s_loaded, nullptr);
    for (const char* Request :
         {"Arial", "MS Sans Serif", "Sans Serif", "sans-serif:weight=200", "Monospace", "Courier New:italic",
          "Times New Roman:bold", "Tahoma:lang=ru", "DejaVu Sans:pixelsize=11"}) {
        SCOPED_TRACE(Request);
        EXPECT_EQ(Substituted(s_loaded, Request), Substituted(Own, Request));
        EXPECT_EQ(Choice(s_loaded, Request), Choice(Own, Request));
        EXPECT_NE(Choice(s_loaded, Request), "no match");
    }
    FcConfigDestroy(Own);
}

// The templates are what this start leaves out (the system's fontconfig package carries them).
TEST_F(FontConfigurationTest, ReadsNoTemplates) {
    FcConfig* Own = FcInitLoadConfigAndFonts();
    ASSERT_NE(Own, nullptr);
    EXPECT_GT(UnusedFiles(Own), 0);
    EXPECT_EQ(UnusedFiles(s_loaded), 0);
    FcConfigDestroy(Own);
}

TEST_F(FontConfigurationTest, FontconfigsOwnStartKeepsIt) {
    ASSERT_TRUE(FcInit());
    EXPECT_EQ(FcConfigGetCurrent(), s_loaded);
}

TEST(FontConfigurationFallbackTest, MissingFilesLeaveFontconfigsFallback) {
    // In a child process, so that this process's configuration stays as loaded. _Exit skips the
    // sanitizers' leak check, which would count fontconfig's configuration.
    EXPECT_EXIT(
        {
            ::setenv("FONTCONFIG_FILE", "/nonexistent/zivevide-fonts.conf", 1);
            Platform::LoadFontConfiguration();
            FcConfig* Current = FcConfigGetCurrent();
            std::_Exit(Current && Choice(Current, "sans-serif") != "no match" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
