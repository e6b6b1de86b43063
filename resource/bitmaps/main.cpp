// Draws the editor's bitmaps into the folder given on the command line, or with
// --icon, the Windows bundle folder's icon into the file given.
#include "artwork.h"
#include "pngfile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void writeBitmaps(const std::string& folder)
{
    using namespace ztart;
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
    for (const auto& image : images)
        writePng(folder + "/" + image.file, image.make());
}

} // namespace

int main(int argc, char** argv)
{
    const bool icon = argc == 3 && std::strcmp(argv[1], "--icon") == 0;
    if (argc != 2 && !icon)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n       %s --icon OUTPUT.ico\n", argv[0],
                     argv[0]);
        return 2;
    }
    try
    {
        if (icon)
            writeFile(argv[2], ztart::makeFolderIcon());
        else
            writeBitmaps(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
