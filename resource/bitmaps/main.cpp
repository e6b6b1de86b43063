// Draws the editor's bitmaps into the folder given on the command line.
#include "artwork.h"
#include "pngfile.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    using namespace ztart;
    const std::string folder = argv[1];
    const struct
    {
        const char* file;
        std::function<RgbImage()> make;
    } images[] = {
        {"background.png", makeBackground},
        {"groupframe.png", makeGroupFrame},
        {"yellowKnob.png", [] { return makeKnob(KnobFace::Yellow); }},
        {"orangeKnob.png", [] { return makeKnob(KnobFace::Orange); }},
        {"silverKnob.png", [] { return makeKnob(KnobFace::Silver); }},
        {"onoff.png", makeOnOff},
        {"radio.png", makeRadio},
        {"waves.png", makeWaves},
        {"vuOn.png", [] { return makeMeter(true); }},
        {"vuOff.png", [] { return makeMeter(false); }},
    };
    try
    {
        for (const auto& image : images)
            writePng(folder + "/" + image.file, image.make());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
