// tinygltf's one implementation unit. Images are never decoded (only their
// headers are read) and no file is written.
// Its writer needs <fstream> even without its file access.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include "import/TinyGltfConfig.h"
