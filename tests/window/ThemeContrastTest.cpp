// The main window read as a person reads it: grabbed as it is drawn, under a light, a dark and a
// high-contrast palette, with text typed on today's page, each text measured against what it
// is drawn on.
#include "MainWindowFixture.h"

#include "forms/Contrast.h"
#include "window/Resources.h"

#include <QHelpEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

namespace wrenfold::test {
namespace {

using forms::contrastRatio;
using forms::relativeLuminance;

struct Theme {
    const char* name;
    // The colours of the desktop's palette; none for the palette the program starts with.
    std::map<QPalette::ColorRole, QColor> colours;
};

// The palette Qt takes from GTK's Adwaita dark, and an inverted high-contrast one.
const Theme Themes[] = {
    {"light", {}},
    {"dark",
     {{QPalette::Window, QColor(0x32, 0x32, 0x32)},
      {QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0)},
      {QPalette::Base, QColor(0x24, 0x24, 0x24)},
      {QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2c)},
      {QPalette::Text, QColor(0xf0, 0xf0, 0xf0)},
      {QPalette::Button, QColor(0x35, 0x35, 0x35)},
      {QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0)},
      {QPalette::Highlight, QColor(0x15, 0x53, 0x9e)},
      {QPalette::HighlightedText, Qt::white}}},
    {"high contrast",
     {{QPalette::Window, Qt::black},
      {QPalette::WindowText, Qt::white},
      {QPalette::Base, Qt::black},
      {QPalette::Text, Qt::white},
      {QPalette::Button, Qt::black},
      {QPalette::ButtonText, Qt::white},
      {QPalette::Highlight, Qt::yellow},
      {QPalette::HighlightedText, Qt::black}}},
};

// What a text measures on a picture: the colour of its strongest pixels against the background
// it is drawn on.
struct Measured {
    int textPixels = 0;
    double contrast = 0;
};

// A text on a plain background (a box): the background is the commonest colour of the area,
// the text's colour its pixel farthest from that.
Measured onPlainBackground(const QImage& shot, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[shot.pixel(x, y)];
        }
    }
    const QColor background = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    Measured m;
    for (const auto& [rgb, count] : counts) {
        const double contrast = contrastRatio(QColor::fromRgb(rgb), background);
        if (contrast > 1.5) {
            m.textPixels += count;
        }
        m.contrast = std::max(m.contrast, contrast);
    }
    return m;
}

// A text drawn over a picture (a label on the map): the pixels that differ from the picture
// are the text's; its colour is the one farthest from the picture beneath it. The background
// is the picture under the label, taken at its darker end (the tenth percentile of luminance)
// so that the text reads on the most of it, not only on its average.
Measured onPicture(const QImage& shot, const QImage& picture, const QRect& area,
                   const std::function<bool(QPoint)>& belongs) {
    std::vector<double> ground;
    Measured m;
    double farthest = -1;
    QColor text;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!belongs({x, y})) {
                continue;
            }
            const QColor under = picture.pixelColor(x, y);
            const QColor drawn = shot.pixelColor(x, y);
            ground.push_back(relativeLuminance(under));
            const double apart = std::abs(relativeLuminance(drawn) - relativeLuminance(under));
            if (apart > 0.05) {
                ++m.textPixels;
            }
            if (apart > farthest) {
                farthest = apart;
                text = drawn;
            }
        }
    }
    if (ground.empty()) {
        return m;
    }
    std::sort(ground.begin(), ground.end());
    const double darkerEnd = ground[ground.size() / 10];
    const double lt = relativeLuminance(text);
    m.contrast = (std::max(lt, darkerEnd) + 0.05) / (std::min(lt, darkerEnd) + 0.05);
    return m;
}

class ThemeContrastTest : public MainWindowTest, public ::testing::WithParamInterface<Theme> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        started_ = QApplication::palette();
        QPalette palette = started_;
        for (const auto& [role, colour] : GetParam().colours) {
            palette.setColor(role, colour); // in every colour group
        }
        // After the window is made, as when the desktop's theme changes while it runs.
        QApplication::setPalette(palette);
    }
    void TearDown() override {
        QApplication::setPalette(started_);
        MainWindowTest::TearDown();
    }

    QImage shot() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Pixels of the picture to one pixel of the window (2 at 200 %).
    int ratio() const { return static_cast<int>(std::lround(form->devicePixelRatioF())); }
    QRect onShot(const QRect& r) const { return {r.topLeft() * ratio(), r.size() * ratio()}; }

    // The inside of a box's editor where its text is drawn, in the picture's pixels.
    QRect textArea(forms::TextBox* box) const {
        QWidget* inner = box->pageEdit() != nullptr ? box->pageEdit()->viewport() : box->editor();
        const QRect r(inner->mapTo(form, QPoint(0, 0)), inner->size());
        return onShot(r.adjusted(3, 3, -3, -3));
    }

    QPalette started_;
};

TEST_P(ThemeContrastTest, TheMemoAndThePageReadOnTodaysAndOnEarlierPages) {
    loadBook({{"Walk", "Day 1", "The heron was back on its stone."}, {"", "", ""}}, 2);
    ASSERT_TRUE(showNormal());
    clickAt(at(form->RightMemoText));
    typeKeys(window(), QStringLiteral("Rain"));
    clickAt(at(form->RightPage));
    typeKeys(window(), QStringLiteral("Rain all morning; the wren sang anyway.\nWWW mmm"));
    ASSERT_EQ(form->RightPage->text(),
              QStringLiteral("Rain all morning; the wren sang anyway.\nWWW mmm"));

    for (const bool today : {true, false}) {
        showPage(today ? 2 : 1);
        const QImage picture = shot();
        for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
            SCOPED_TRACE(std::string(GetParam().name) + (today ? ", today's " : ", earlier ") +
                         box->objectName().toStdString());
            const Measured m = onPlainBackground(picture, textArea(box));
            EXPECT_GT(m.textPixels, 20 * ratio() * ratio()) << "the text is drawn";
            EXPECT_GE(m.contrast, forms::MinimumTextContrast);
            std::cout << "[ contrast ] " << GetParam().name << (today ? " today " : " earlier ")
                      << box->objectName().toStdString() << ": " << m.contrast << "\n";
        }
    }
}

// The commonest colour of an area of the picture: a box's background.
QColor backgroundOf(const QImage& shot, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[shot.pixel(x, y)];
        }
    }
    return QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
}

// An earlier page looks unlike today's in every theme: its boxes' backgrounds stand apart
// from today's, and each box tells why in a tooltip that reads on its own background.
TEST_P(ThemeContrastTest, AnEarlierPageStandsApartFromTodaysAndSaysWhy) {
    loadBook({{"Walk", "Day 1", "The heron was back on its stone."}, {"", "", ""}}, 2);
    ASSERT_TRUE(showNormal());
    showPage(2);
    const QImage today = shot();
    showPage(1);
    const QImage earlier = shot();
    for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
        SCOPED_TRACE(std::string(GetParam().name) + ", " + box->objectName().toStdString());
        const QRect area = textArea(box);
        const double apart = contrastRatio(backgroundOf(today, area), backgroundOf(earlier, area));
        EXPECT_GE(apart, 1.3);
        std::cout << "[ contrast ] " << GetParam().name << " earlier against today's "
                  << box->objectName().toStdString() << ": " << apart << "\n";

        QWidget* editor = box->editor();
        EXPECT_EQ(editor->toolTip(), QStringLiteral("Earlier page: read only"));
        QHelpEvent hover(QEvent::ToolTip, editor->rect().center(),
                         editor->mapToGlobal(editor->rect().center()));
        QApplication::sendEvent(editor, &hover);
        QPointer<QWidget> tip; // Qt deletes the tooltip's window once it is hidden
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* each : QApplication::topLevelWidgets()) {
                    if (each->inherits("QTipLabel") && each->isVisible()) {
                        tip = each;
                    }
                }
                return tip != nullptr;
            },
            2000));
        const QImage drawn = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Measured m = onPlainBackground(drawn, drawn.rect().adjusted(2, 2, -2, -2));
        EXPECT_GT(m.textPixels, 20) << "the tooltip's text is drawn";
        EXPECT_GE(m.contrast, forms::MinimumTextContrast) << "the tooltip reads";
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isNull() || !tip->isVisible(); }, 2000));
    }
}

TEST_P(ThemeContrastTest, TheHintTheCounterTheDateAndTheMemoCaptionReadOnTheMap) {
    loadPages(3, 2);
    ASSERT_TRUE(showNormal());
    const QImage map = picture(QStringLiteral("map-strip"), form->devicePixelRatioF())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    const QImage shown = shot();
    for (forms::Label* label :
         {form->IntroLabel, form->TotalLabel, form->DateLabel, form->Label2}) {
        SCOPED_TRACE(std::string(GetParam().name) + ", " + label->objectName().toStdString());
        // Only where the label is what shows: not under a box or an arrow lying over it.
        const Measured m = onPicture(shown, map, onShot(label->geometry()),
                                     [&](QPoint p) { return form->childAt(p / ratio()) == label; });
        EXPECT_GT(m.textPixels, 10 * ratio() * ratio()) << "the text is drawn";
        EXPECT_GE(m.contrast, forms::MinimumTextContrast);
        std::cout << "[ contrast ] " << GetParam().name << " " << label->objectName().toStdString()
                  << ": " << m.contrast << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeContrastTest, ::testing::ValuesIn(Themes),
                         [](const ::testing::TestParamInfo<Theme>& theme) {
                             std::string name = theme.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
} // namespace wrenfold::test
