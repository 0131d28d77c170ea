#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

// Currency symbols the screens show must come out as glyphs, not as the empty boxes a missing
// font gives. Qt picks a font per script from fontconfig's fallbacks, so a symbol in Arabic or
// Thai script needs a font that fontconfig says covers that language, not just the code point.
namespace {

struct Symbol
{
    const char* currency;
    const char32_t* text;
};

// Symbols in the Currency Symbols block and in the scripts of their countries (the taka, riel and
// the South Asian rupees are written in Bengali, Khmer, Devanagari and Sinhala), and a Thai price.
const Symbol kSymbols[] = {
    {"AED", U"د.إ"}, {"INR", U"₹"}, {"KRW", U"₩"}, {"ILS", U"₪"}, {"THB", U"฿"},   {"VND", U"₫"},
    {"UAH", U"₴"},   {"TRY", U"₺"}, {"NGN", U"₦"}, {"PHP", U"₱"}, {"RUB", U"₽"}, {"GHS", U"₵"},
    {"EUR", U"€"},   {"BDT", U"৳"}, {"KHR", U"៛"}, {"NPR", U"रु"}, {"LKR", U"රු"},   {"THB_text", U"ราคา ฿100"},
    {"SAR", U"ر.س"}, {"IRR", U"﷼"},
};

void PrintTo(const Symbol& symbol, std::ostream* out)
{
    *out << symbol.currency;
}

class FontCoverage : public ::testing::TestWithParam<Symbol>
{
};

// The glyphs a text is drawn with, and the families they come from. A run without a real font
// comes from Qt's box engine: no font at all claims the script.
struct Shaped
{
    QList<quint32> glyphs;
    QStringList families;
    bool boxEngine = false;
};

Shaped shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Shaped out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        out.glyphs += run.glyphIndexes();
        // The box engine has no font file behind it (and its familyName() crashes).
        const QRawFont font = run.rawFont();
        if (font.isValid() && !font.fontTable("cmap").isEmpty())
            out.families << font.familyName();
        else
            out.boxEngine = true;
    }
    return out;
}

TEST_P(FontCoverage, DrawsEveryCharacterWithARealGlyph)
{
    const Symbol& symbol = GetParam();
    const QString text = QString::fromUcs4(symbol.text);
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
        QFont font = QGuiApplication::font();
        font.setWeight(weight);
        font.setPixelSize(15);
        const Shaped shaped = shape(text, font);
        ASSERT_FALSE(shaped.glyphs.isEmpty()) << symbol.currency;
        EXPECT_FALSE(shaped.boxEngine) << symbol.currency << " " << text.toStdString() << " at weight " << weight
                                       << " has no font for its script; run scripts/setup.sh";
        for (const quint32 glyph : shaped.glyphs) {
            // Glyph 0 is ".notdef", the box.
            EXPECT_NE(glyph, 0u) << symbol.currency << " " << text.toStdString() << " at weight " << weight
                                 << " draws a box (fonts: " << shaped.families.join(", ").toStdString()
                                 << "); run scripts/setup.sh";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Currencies, FontCoverage, ::testing::ValuesIn(kSymbols),
                         [](const ::testing::TestParamInfo<Symbol>& info) { return std::string(info.param.currency); });

} // namespace
