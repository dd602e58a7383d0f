#include "ase/ASE.h"

#include "ase/FileNameOf.h"
#include "ase/FileText.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <exception>
#include <utility>

int ASE::CountFaces() const
{
    // Counts are never negative in a loaded scene, but the sum may still
    // exceed int; wrap as 32-bit arithmetic does rather than overflow.
    std::uint32_t total = 0;
    for (const GEOMOBJECT& object : objects)
        total += static_cast<std::uint32_t>(object.mesh.numFaces);
    return static_cast<int>(total);
}

int ASE::Load(const std::string& path)
{
    FileText text;
    try {
        if (!text.Open(path))
            return 1;
    } catch (const std::exception&) {
        return 1; // too large to hold: it cannot be read
    }
    name = FileNameOfPath(path);
    TokenReader in(text.View(), &text);
    return Parse(in);
}

int ASE::Parse(TokenReader& in)
{
    try {
        materials.clear();
        objects.clear();
        skippedObjects = 0;
        background = COLOR{0, 0, 0};
        ambient = COLOR{0, 0, 0};
        std::string_view first;
        in.ReadWord(first);
        if (first != "*3DSMAX_ASCIIEXPORT")
            return NOT_ASE_FILE;
        // The second search goes on where the first left off.
        const TokenReader::Keyword stop = in.Intern("*MATERIAL_LIST");
        if (in.FindKeywordBefore(in.Intern("*SCENE_BACKGROUND_STATIC"), stop))
            ase_parse::ReadColor(in, background);
        if (in.FindKeywordBefore(in.Intern("*SCENE_AMBIENT_STATIC"), stop))
            ase_parse::ReadColor(in, ambient);
        if (const int code = ParseMaterialList(in))
            return code;
        const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
        while (in.FindKeyword(geom)) {
            GEOMOBJECT object;
            if (ParseGeomObject(in, object))
                objects.push_back(std::move(object));
            else if (object.error == NO_FACES || object.error == NO_VERTICES)
                ++skippedObjects;
            else
                return object.error;
        }
        return 0;
    } catch (const std::exception&) {
        return -999;
    }
}
