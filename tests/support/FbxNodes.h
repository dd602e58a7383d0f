// FBX node trees written in code, for the tests and benchmarks of the FBX
// scene reader that need no file.
#pragma once

#include "import/FbxDocument.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline FbxProperty Int(std::int64_t v)
{
    FbxProperty p;
    p.kind = FbxProperty::FBX_INTEGER;
    p.integer = v;
    return p;
}

inline FbxProperty Real(double v)
{
    FbxProperty p;
    p.kind = FbxProperty::FBX_REAL;
    p.real = v;
    return p;
}

inline FbxProperty Text(const std::string& v)
{
    FbxProperty p;
    p.kind = FbxProperty::FBX_TEXT;
    p.text = v;
    return p;
}

inline FbxProperty Ints(const std::vector<std::int64_t>& v)
{
    FbxProperty p;
    p.kind = FbxProperty::FBX_INTEGERS;
    p.integers = v;
    return p;
}

inline FbxProperty Reals(const std::vector<double>& v)
{
    FbxProperty p;
    p.kind = FbxProperty::FBX_REALS;
    p.reals = v;
    return p;
}

inline FbxNode Node(const std::string& name, std::vector<FbxProperty> properties, std::vector<FbxNode> children = {})
{
    return FbxNode{name, std::move(properties), std::move(children)};
}
