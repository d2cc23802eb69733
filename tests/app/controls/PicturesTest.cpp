/*
 * Checks the program's drawn pictures by their properties: size, transparency, colours and where
 * the pixels lie, with no stored image to compare against. One table pairs each picture with a
 * function that makes it and the size it must have, and one test runs the general checks over that
 * table. The other tests look at single pictures, using HasColour to search for a colour and
 * StripFrame to cut one lamp frame out of the line switch strip.
 */
#include "app/controls/Pictures.h"

#include "platform/gui/Colors.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

// The maker is a plain function pointer without arguments, so a picture that needs an argument
// gets a small wrapper, as the arrows do.
struct PictureCase {
    const char* name;
    QImage (*make)();
    QSize size;
};

QImage UpArrow()
{
    return ArrowPicture(ArrowDirection::Up);
}
QImage DownArrow()
{
    return ArrowPicture(ArrowDirection::Down);
}

// The strip's width is its four lamp frames side by side: 4 x 13 = 52.
const PictureCase kPictures[] = {
    {"connector", &ConnectorPicture, {23, 20}}, {"line switch strip", &LineSwitchStrip, {52, 13}},
    {"arrow up", &UpArrow, {13, 13}},           {"arrow down", &DownArrow, {13, 13}},
    {"printer", &PrinterPicture, {16, 14}},     {"program icon", &ProgramIconPicture, {32, 32}},
};

// The match is exact, so a shade close to the colour does not count.
bool HasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST(Pictures, HaveTheirSizeATransparentBottomLeftPixelAndSomethingDrawn)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        const QImage image = c.make();
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        // More than an eighth of the pixels must be fully opaque: for a 13 x 13 arrow 169 / 8
        // gives 21, so at least 22.
        EXPECT_GT(opaque, image.width() * image.height() / 8);
    }
}

TEST(Pictures, LineSwitchFramesAreRedOutlineOutlineGreen)
{
    const QImage strip = LineSwitchStrip();
    struct Frame {
        int index;
        bool red, green, grey;
    };
    // Red appears in frame 0 only and green in frame 3 only; the two between them are grey
    // outlines.
    const Frame frames[] = {
        {0, true, false, false}, {1, false, false, true}, {2, false, false, true}, {3, false, true, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.index);
        const QImage frame = StripFrame(strip, kLampFrames, f.index);
        ASSERT_EQ(frame.size(), QSize(13, 13));
        EXPECT_EQ(HasColour(frame, ToQColor(clRed)), f.red);
        EXPECT_EQ(HasColour(frame, ToQColor(clLime)), f.green);
        EXPECT_EQ(HasColour(frame, ToQColor(clGray)), f.grey);
        // An outline only: the centre stays transparent.
        EXPECT_EQ(qAlpha(frame.pixel(7, 7)) == 0, f.grey);
    }
}

TEST(Pictures, ConnectorIsYellowAndArrowsAreCyanMirrorImages)
{
    EXPECT_TRUE(HasColour(ConnectorPicture(), ToQColor(clYellow)));
    const QImage up = ArrowPicture(ArrowDirection::Up);
    const QImage down = ArrowPicture(ArrowDirection::Down);
    EXPECT_TRUE(HasColour(up, ToQColor(clAqua)));
    // The pictures must differ first, since an arrow that was its own mirror image would pass the
    // next check whichever way it pointed.
    EXPECT_NE(up, down);
    // Flips top to bottom only; left and right stay as they are.
    EXPECT_EQ(up.mirrored(false, true), down);
    // The arrow head holds more pixels than the shaft and sits on the side
    // the arrow points to.
    auto opaqueRows = [](const QImage& image, int from, int to) {
        // Both end rows are included. The calls below leave out the middle row 6, so six rows are
        // compared with six.
        int n = 0;
        for (int y = from; y <= to; ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(opaqueRows(up, 0, 5), opaqueRows(up, 7, 12));
    EXPECT_LT(opaqueRows(down, 0, 5), opaqueRows(down, 7, 12));
}

TEST(Pictures, StripFrameRejectsBadIndexes)
{
    const QImage strip = LineSwitchStrip();
    // Valid indexes run from 0 to kLampFrames - 1, so these two lie just outside at either end.
    EXPECT_TRUE(StripFrame(strip, kLampFrames, -1).isNull());
    EXPECT_TRUE(StripFrame(strip, kLampFrames, kLampFrames).isNull());
    EXPECT_TRUE(StripFrame(strip, 0, 0).isNull());
    // With a single frame, the frame is the whole strip.
    EXPECT_EQ(StripFrame(strip, 1, 0).size(), strip.size());
}

} // namespace
