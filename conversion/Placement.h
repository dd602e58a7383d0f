// Where the brush lands in the editor: a uniform scale about the scene's
// origin, then a move. Applied to the scene before it is written, so the
// writer derives the texture axes from the placed corners and every texture
// keeps its place on its polygon.
#pragma once

#include "ase/ASE.h"

#include <string>
#include <string_view>

struct Placement {
    double scale = 1.0;
    // In the brush's own (editor) axes, as the T3D file gives them: the
    // scene's y is written negated, so a move along the editor's y is one
    // along the scene's -y.
    double offsetX = 0.0, offsetY = 0.0, offsetZ = 0.0;

    bool IsIdentity() const { return scale == 1.0 && offsetX == 0.0 && offsetY == 0.0 && offsetZ == 0.0; }
};

// Every vertex of every object scaled, then moved. An identity placement
// leaves the scene untouched, bit for bit.
void PlaceScene(ASE& scene, const Placement& placement);

// "S" for --scale: a finite number greater than 0.
bool ParseScale(std::string_view text, double& scale, std::string& why);

// "X,Y,Z" for --offset: three finite numbers.
bool ParseOffset(std::string_view text, Placement& placement, std::string& why);

// ", scale 2, offset 10,0,-5" for the summary line; empty for the identity.
std::string PlacementText(const Placement& placement);
