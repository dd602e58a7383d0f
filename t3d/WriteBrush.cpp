#include "t3d/WriteBrush.h"

#include "t3d/Checked.h"
#include "t3d/DerivePolyFlags.h"
#include "t3d/PolygonBody.h"
#include "t3d/StemOf.h"

#include <string>

namespace {

// The object's material, nullptr for none (a negative materialRef).
const ASE::MATERIAL* MaterialOf(const ASE& scene, const ASE::GEOMOBJECT& object)
{
    if (object.mesh.materialRef < 0)
        return nullptr;
    return &CheckedAt(scene.materials, object.mesh.materialRef);
}

// The head line up to its "Link=": the same for every face of one object.
std::string PolygonHeadStart(const ASE::MATERIAL* textured, PolyFlags flags)
{
    std::string head = "      Begin Polygon ";
    if (textured != nullptr)
        head += "Texture=" + StemOf(textured->bitmap) + " ";
    if (flags != 0)
        head += "Flags=" + std::to_string(flags) + " ";
    return head + "Link=";
}

void WriteObject(const ASE& scene, int index, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
                 bool deriveFlags, T3DStream& out)
{
    const ASE::GEOMOBJECT& object = scene.objects[static_cast<std::size_t>(index)];
    const int faces = object.mesh.numFaces;
    if (faces <= 0)
        return;
    const ASE::MATERIAL* material = MaterialOf(scene, object);
    const ASE::MATERIAL* textured = material != nullptr && material->IsTextured() ? material : nullptr;
    const PolyFlags flags = deriveFlags ? DerivePolyFlags(object, material) : customFlags;
    const std::string headStart = PolygonHeadStart(textured, flags);
    const bool texturedBody = !object.mesh.textureVertices.empty();
    for (int j = 0; j < faces; ++j) {
        out.Text(headStart);
        out.Unsigned(static_cast<unsigned>(j));
        out.EndLine();
        if (texturedBody) {
            const TEXTURESIZE size =
                textured != nullptr ? CheckedAt(sizes, object.mesh.materialRef) : TEXTURESIZE{256, 256};
            WriteTexturedPolygon(scene, index, j, size.width, size.height, out);
        } else {
            WritePlainPolygon(scene, index, j, out);
        }
        out.Line("      End Polygon");
    }
}

} // namespace

void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
                bool deriveFlags, T3DStream& out)
{
    out.Text("Begin Brush Name=");
    out.Line(StemOf(scene.name));
    out.Line("   Begin PolyList");
    const int objects = static_cast<int>(scene.objects.size());
    for (int i = 0; i < objects; ++i)
        WriteObject(scene, i, sizes, customFlags, deriveFlags, out);
    out.Line("   End PolyList");
    out.Line("End Brush");
    out.Flush();
}
