// quorvex_assetgen: makes the game's pictures, bitmap fonts, sounds and music from
// our own code (and the Debian misc-fixed fonts), one file per call, so the build can
// regenerate each file on its own when its inputs change.
//
//   quorvex_assetgen galaxy OUT.jpg ACROSS [WINDOW OFFSET]
//   quorvex_assetgen bitmap NAME OUT.bmp      (cargo-icons, cargo-hold, industrialist,
//                                              industrialist-face, futurist, futurist-jaw)
//   quorvex_assetgen font IN.pcf[.gz] OUT.fnt WIDTH HEIGHT
//   quorvex_assetgen sound NAME OUT.wav       (tribal, industrial, hiphop, radar-artifact,
//                                              radar-alien)
//   quorvex_assetgen music INDEX OUT.wav      (0..4)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/assetgen/audio.h"
#include "tools/assetgen/galaxy_images.h"
#include "tools/assetgen/pcf_font.h"
#include "tools/assetgen/portraits.h"

namespace {

int usage()
{
    std::printf("usage: quorvex_assetgen galaxy|bitmap|font|sound|music ...\n");
    return 2;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const std::string kind = argv[1];
    bool ok = false;
    if (kind == "galaxy") {
        const int across = std::atoi(argv[3]);
        const int window = argc > 5 ? std::atoi(argv[4]) : 0;
        const int offset = argc > 5 ? std::atoi(argv[5]) : 0;
        if (across <= 0)
            return usage();
        ok = writeGalaxyImage(argv[2], across, window, offset);
    } else if (kind == "bitmap") {
        ok = writePortraitBitmap(argv[2], argv[3]);
    } else if (kind == "font") {
        if (argc < 6)
            return usage();
        std::vector<uint8_t> table;
        ok = convertPcfFont(argv[2], std::atoi(argv[4]), std::atoi(argv[5]), table) && writeFile(argv[3], table);
    } else if (kind == "sound") {
        ok = writeSoundEffect(argv[2], argv[3]);
    } else if (kind == "music") {
        ok = writeMusicTrack(std::atoi(argv[2]), argv[3]);
    } else {
        return usage();
    }
    if (!ok) {
        std::printf("quorvex_assetgen %s failed\n", kind.c_str());
        return 1;
    }
    return 0;
}
