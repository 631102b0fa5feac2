// The image generator program: the sets under sets/ register themselves; CMake runs the
// program once per set at build time (see nimbral_add_image_set).

#include "tools/imagegen/ImageGen.h"

int main (int argc, char** argv)
{
    return nimbral::imagegen::runImageGenerator (argc, argv);
}
