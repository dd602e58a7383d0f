/*
 * Turns an FBX document into nodes, meshes and materials of an ImportedScene. ReadFbxScene loads
 * the bytes, ReadFbxSceneFrom parses them and ReadFbxSceneOf checks the version and runs a
 * Builder. The Builder first gathers objects, connections and default values in a Graph, then
 * walks the models from parent to child, composing each transform and splitting each mesh by
 * material. The Graph points into the document's nodes, so the document must stay alive and
 * unchanged during the build. Malformed data throws a Refusal, which ReadFbxSceneOf turns into the
 * reason, and the caller's scene is replaced only after a complete build.
 */
#include "import/ReadFbxScene.h"

#include "base/Utf8Path.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <string_view>
#include <vector>

namespace {

// Thrown from any depth of the build to give up the whole file. It carries just the pointer, so
// the text has to be a string literal.
struct Refusal {
    const char* text;
};

// An object of the Objects section: its node, its name without the class,
// and the key connections name it by.
struct Object {
    // Points into the document, which owns the node.
    const FbxNode* node = nullptr;
    std::string name;
    std::string kind;     // the node's name: Model, Geometry, Material, Texture, Video, ...
    std::string subclass; // Model and Geometry: "Mesh", "Null", ...
};

// Child and parent are positions in Graph::objects, not the file's ids.
struct Link {
    std::size_t child = 0, parent = 0;
    std::string property; // an OP connection's property; empty for OO
};

// An object's own property or its type's template default: its node and
// where its values start.
struct Found {
    const FbxNode* node = nullptr;
    // 4 for a "P" entry and 3 for a "Property" entry, which has one describing field fewer before
    // its values.
    std::size_t first = 0;
};

using PropertyIndex = std::map<std::string, Found, std::less<>>;

struct Graph {
    std::vector<Object> objects;
    std::vector<Link> links;                    // in the file's order
    // The numbers are positions in links, so the property of each connection can still be looked
    // at.
    std::vector<std::vector<std::size_t>> into; // for each object, its links as parent, in order
    std::map<std::string, PropertyIndex> templates; // by object kind, from Definitions
};

// Null past the end, which lets the readers below treat a short node like one without the value.
const FbxProperty* PropertyAt(const FbxNode& node, std::size_t k)
{
    return k < node.properties.size() ? &node.properties[k] : nullptr;
}

// Empty for a missing property and for one that holds a number, so callers cannot tell these from
// an empty text.
std::string TextAt(const FbxNode& node, std::size_t k)
{
    const FbxProperty* p = PropertyAt(node, k);
    return p != nullptr && (p->kind == FbxProperty::FBX_TEXT || p->kind == FbxProperty::FBX_BYTES) ? p->text
                                                                                                  : std::string();
}

// Whole numbers are accepted where a real is expected. On false the value is left alone, and
// callers count on that to keep the default they set beforehand.
bool NumberAt(const FbxNode& node, std::size_t k, double& value)
{
    const FbxProperty* p = PropertyAt(node, k);
    if (p == nullptr)
        return false;
    if (p->kind == FbxProperty::FBX_INTEGER)
        value = static_cast<double>(p->integer);
    else if (p->kind == FbxProperty::FBX_REAL)
        value = p->real;
    else
        return false;
    return true;
}

// Binary files write "name\0\1Class", ASCII ones "Class::name".
void SplitName(const std::string& text, std::string& name, std::string& kind)
{
    // The length is given because the text begins with a zero byte; as a plain C string it would
    // be empty and match at once.
    const std::size_t separator = text.find(std::string_view("\0\1", 2));
    if (separator != std::string::npos) {
        name = text.substr(0, separator);
        kind = text.substr(separator + 2);
        return;
    }
    const std::size_t colons = text.find("::");
    // "Model::Cube" gives the kind "Model" and the name "Cube".
    if (colons != std::string::npos) {
        kind = text.substr(0, colons);
        name = text.substr(colons + 2);
        return;
    }
    name = text;
    kind.clear();
}

// 7.x names an object by its id, 6.1 by "Class::name".
std::string KeyOf(const FbxProperty& p)
{
    // The "#" keeps the two forms of key apart: id 42 gives "#42", while a key made from a name
    // contains "::". Binary and ASCII spellings of one name give the same key.
    if (p.kind == FbxProperty::FBX_INTEGER)
        return "#" + std::to_string(p.integer);
    std::string name, kind;
    SplitName(p.text, name, kind);
    return kind + "::" + name;
}

// A plain search for the few settings looked up once; objects go through IndexOf instead. The
// first entry of a name counts in both, and a null list finds nothing.
Found FindIn(const FbxNode* properties, const std::string& name)
{
    if (properties == nullptr)
        return {};
    for (const FbxNode& p : properties->children)
        if ((p.name == "P" || p.name == "Property") && TextAt(p, 0) == name)
            return {&p, p.name == "P" ? std::size_t{4} : std::size_t{3}};
    return {};
}

// The 7.x block is preferred to the 6.x one. Null when the node has neither, which FindIn and
// IndexOf accept.
const FbxNode* PropertiesOf(const FbxNode& node)
{
    const FbxNode* p = node.Child("Properties70");
    return p != nullptr ? p : node.Child("Properties60");
}

// Each property by its name, the first of a name counting.
PropertyIndex IndexOf(const FbxNode* properties)
{
    PropertyIndex index;
    if (properties != nullptr)
        for (const FbxNode& p : properties->children)
            if (p.name == "P" || p.name == "Property")
                index.emplace(TextAt(p, 0), Found{&p, p.name == "P" ? std::size_t{4} : std::size_t{3}});
    return index;
}

// Goes through the sections in a needed order: the objects must all have their numbers before the
// connections can be resolved to them.
Graph GraphOf(const FbxDocument& document)
{
    Graph graph;
    if (const FbxNode* definitions = document.root.Child("Definitions"))
        for (const FbxNode& type : definitions->children)
            if (type.name == "ObjectType" && !graph.templates.count(TextAt(type, 0)))
                if (const FbxNode* t = type.Child("PropertyTemplate"))
                    graph.templates[TextAt(type, 0)] = IndexOf(PropertiesOf(*t));
    // From an object's key to its position in graph.objects.
    std::map<std::string, std::size_t> byKey;
    if (const FbxNode* objects = document.root.Child("Objects")) {
        for (const FbxNode& node : objects->children) {
            // Without properties a node has neither id nor name, so no connection could reach it.
            if (node.properties.empty())
                continue;
            Object object;
            object.node = &node;
            object.kind = node.name;
            // With an id in front the order is id, name, subclass; without one it is name,
            // subclass.
            const bool byId = node.properties[0].kind == FbxProperty::FBX_INTEGER;
            std::string kind;
            SplitName(TextAt(node, byId ? 1 : 0), object.name, kind);
            object.subclass = TextAt(node, byId ? 2 : 1);
            // Without an id the class comes from the node's own name, so a Model node whose text
            // is just "Cube" is still found as "Model::Cube".
            const std::string key = byId ? KeyOf(node.properties[0]) : object.kind + "::" + object.name;
            // Of two objects with one key the first is kept and the later one dropped. The size is
            // read before the push, so it is the position the object then gets.
            if (byKey.emplace(key, graph.objects.size()).second)
                graph.objects.push_back(std::move(object));
        }
    }
    // One list per object, also for those nothing connects to, so ChildrenOf can index it without
    // a test.
    graph.into.resize(graph.objects.size());
    if (const FbxNode* connections = document.root.Child("Connections")) {
        for (const FbxNode& c : connections->children) {
            if ((c.name != "C" && c.name != "Connect") || c.properties.size() < 3)
                continue;
            const auto child = byKey.find(KeyOf(c.properties[1]));
            const auto parent = byKey.find(KeyOf(c.properties[2]));
            // A connection with an end outside the Objects section is dropped. Models tied to the
            // scene root, which has id 0 in 7.x files, thus have no parent here and become top
            // nodes.
            if (child == byKey.end() || parent == byKey.end())
                continue;
            // links.size() is the position the link gets on the next line, so this push has to
            // come first.
            graph.into[parent->second].push_back(graph.links.size());
            graph.links.push_back({child->second, parent->second, TextAt(c, 0) == "OP" ? TextAt(c, 3) : ""});
        }
    }
    return graph;
}

// Looks values up in three steps: the object's own entry, the template of its kind, then the
// default the caller brings. It keeps a pointer into the graph's templates, so the graph has to
// outlive it.
class Properties {
public:
    Properties(const Graph& graph, const Object& object) : m_own(IndexOf(PropertiesOf(*object.node)))
    {
        const auto found = graph.templates.find(object.kind);
        m_template = found == graph.templates.end() ? nullptr : &found->second;
    }

    bool Number(const std::string& name, double& value) const
    {
        const Found f = Find(name);
        return f.node != nullptr && NumberAt(*f.node, f.first, value);
    }
    std::array<double, 3> Vector(const std::string& name, std::array<double, 3> value) const
    {
        const Found f = Find(name);
        std::array<double, 3> read{};
        // All three numbers or none: a vector with one unreadable component gives the caller's
        // default and not a mix.
        if (f.node != nullptr && NumberAt(*f.node, f.first, read[0]) && NumberAt(*f.node, f.first + 1, read[1]) &&
            NumberAt(*f.node, f.first + 2, read[2]))
            value = read;
        return value;
    }
private:
    Found Find(const std::string& name) const
    {
        // An own entry hides the template's even when its value turns out to be unreadable.
        if (const auto own = m_own.find(name); own != m_own.end())
            return own->second;
        if (m_template != nullptr)
            if (const auto given = m_template->find(name); given != m_template->end())
                return given->second;
        return {};
    }

    PropertyIndex m_own;
    const PropertyIndex* m_template = nullptr;
};

// The importer library composed transforms in single precision; the same
// steps give the same bytes as before for the same file.
float Single(double v)
{
    // Converting a double beyond float's range is undefined in C++, so 1e39 is turned into
    // infinity by hand. Infinities and NaN go through the plain cast.
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// a b, each element summed in single precision in the library's order.
Matrix4 SingleProduct(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c) {
            // The sum starts with the first product, not with 0, because 0 plus a negative zero
            // would lose the sign and so change the bytes.
            float sum = Single(a[r * 4]) * Single(b[c]);
            for (std::size_t k = 1; k < 4; ++k)
                sum += Single(a[r * 4 + k]) * Single(b[k * 4 + c]);
            m[r * 4 + c] = sum;
        }
    return m;
}

// Matrices are stored row by row and act on column vectors, so the offset sits in the fourth
// column. A sign of -1 gives the step that undoes a pivot.
Matrix4 Translation(const std::array<double, 3>& v, double sign = 1)
{
    Matrix4 m = kIdentity;
    m[3] = Single(sign * v[0]);
    m[7] = Single(sign * v[1]);
    m[11] = Single(sign * v[2]);
    return m;
}

Matrix4 Scaling(const std::array<double, 3>& v)
{
    Matrix4 m = kIdentity;
    m[0] = Single(v[0]);
    m[5] = Single(v[1]);
    m[10] = Single(v[2]);
    return m;
}

// Axis 0, 1, 2 is x, y, z. The remaining two axes are taken in cyclic order, which gives all three
// rotations the same handedness: for axis 2, a is x and b is y, so 90 degrees turn x onto y; for
// axis 1, a is z and b is x.
Matrix4 AxisRotation(int axis, double degrees)
{
    // Single-precision sine and cosine rounded from double ones: the same on
    // every system's mathematics library, where their float forms may differ.
    const float radians = Single(degrees) * 0.0174532925f;
    const double c = Single(std::cos(static_cast<double>(radians)));
    const double s = Single(std::sin(static_cast<double>(radians)));
    Matrix4 m = kIdentity;
    const std::size_t a = static_cast<std::size_t>((axis + 1) % 3), b = static_cast<std::size_t>((axis + 2) % 3);
    m[a * 4 + a] = c;
    m[a * 4 + b] = -s;
    m[b * 4 + a] = s;
    m[b * 4 + b] = c;
    return m;
}

// Euler angles in degrees; order 0 to 5 is XYZ, XZY, YZX, YXZ, ZXY, ZYX, the
// first axis turning first. Any other (spheric) is taken as XYZ.
Matrix4 Rotation(const std::array<double, 3>& degrees, int order)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const int* axes = kAxes[order >= 0 && order < 6 ? order : 0];
    Matrix4 m = kIdentity;
    // Runs from the last axis to the first, since the rightmost factor meets the point first.
    // Order 0 gives Rz * Ry * Rx, so x turns first.
    for (int k = 2; k >= 0; --k) {
        const int axis = axes[k];
        const double angle = degrees[static_cast<std::size_t>(axis)];
        // Leaving out a tiny angle saves a product that could still round the matrix. A NaN angle
        // fails the test as well and turns nothing.
        if (std::fabs(angle) > 1e-6)
            m = SingleProduct(m, AxisRotation(axis, angle));
    }
    return m;
}

Matrix4 Transposed(const Matrix4& m)
{
    Matrix4 t{};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            t[c * 4 + r] = m[r * 4 + c];
    return t;
}

// The inverse by cofactors in single precision, as the library inverts the
// post-rotation.
Matrix4 SingleInverse(const Matrix4& m)
{
    float e[16];
    for (std::size_t k = 0; k < 16; ++k)
        e[k] = Single(m[k]);
    const float a1 = e[0], a2 = e[1], a3 = e[2], a4 = e[3], b1 = e[4], b2 = e[5], b3 = e[6], b4 = e[7];
    const float c1 = e[8], c2 = e[9], c3 = e[10], c4 = e[11], d1 = e[12], d2 = e[13], d3 = e[14], d4 = e[15];
    // The order of the terms is part of the result: in single precision another grouping may round
    // differently in the last bits.
    const float det = a1 * b2 * c3 * d4 - a1 * b2 * c4 * d3 + a1 * b3 * c4 * d2 - a1 * b3 * c2 * d4 +
                      a1 * b4 * c2 * d3 - a1 * b4 * c3 * d2 - a2 * b3 * c4 * d1 + a2 * b3 * c1 * d4 -
                      a2 * b4 * c1 * d3 + a2 * b4 * c3 * d1 - a2 * b1 * c3 * d4 + a2 * b1 * c4 * d3 +
                      a3 * b4 * c1 * d2 - a3 * b4 * c2 * d1 + a3 * b1 * c2 * d4 - a3 * b1 * c4 * d2 +
                      a3 * b2 * c4 * d1 - a3 * b2 * c1 * d4 - a4 * b1 * c2 * d3 + a4 * b1 * c3 * d2 -
                      a4 * b2 * c3 * d1 + a4 * b2 * c1 * d3 - a4 * b3 * c1 * d2 + a4 * b3 * c2 * d1;
    // No division is possible here. For a rotation, which is what the one caller passes, the
    // transpose is the inverse.
    if (det == 0.0f || !std::isfinite(det))
        return Transposed(m);
    const float i = 1.0f / det;
    return {i * (b2 * (c3 * d4 - c4 * d3) + b3 * (c4 * d2 - c2 * d4) + b4 * (c2 * d3 - c3 * d2)),
            -i * (a2 * (c3 * d4 - c4 * d3) + a3 * (c4 * d2 - c2 * d4) + a4 * (c2 * d3 - c3 * d2)),
            i * (a2 * (b3 * d4 - b4 * d3) + a3 * (b4 * d2 - b2 * d4) + a4 * (b2 * d3 - b3 * d2)),
            -i * (a2 * (b3 * c4 - b4 * c3) + a3 * (b4 * c2 - b2 * c4) + a4 * (b2 * c3 - b3 * c2)),
            -i * (b1 * (c3 * d4 - c4 * d3) + b3 * (c4 * d1 - c1 * d4) + b4 * (c1 * d3 - c3 * d1)),
            i * (a1 * (c3 * d4 - c4 * d3) + a3 * (c4 * d1 - c1 * d4) + a4 * (c1 * d3 - c3 * d1)),
            -i * (a1 * (b3 * d4 - b4 * d3) + a3 * (b4 * d1 - b1 * d4) + a4 * (b1 * d3 - b3 * d1)),
            i * (a1 * (b3 * c4 - b4 * c3) + a3 * (b4 * c1 - b1 * c4) + a4 * (b1 * c3 - b3 * c1)),
            i * (b1 * (c2 * d4 - c4 * d2) + b2 * (c4 * d1 - c1 * d4) + b4 * (c1 * d2 - c2 * d1)),
            -i * (a1 * (c2 * d4 - c4 * d2) + a2 * (c4 * d1 - c1 * d4) + a4 * (c1 * d2 - c2 * d1)),
            i * (a1 * (b2 * d4 - b4 * d2) + a2 * (b4 * d1 - b1 * d4) + a4 * (b1 * d2 - b2 * d1)),
            -i * (a1 * (b2 * c4 - b4 * c2) + a2 * (b4 * c1 - b1 * c4) + a4 * (b1 * c2 - b2 * c1)),
            -i * (b1 * (c2 * d3 - c3 * d2) + b2 * (c3 * d1 - c1 * d3) + b3 * (c1 * d2 - c2 * d1)),
            i * (a1 * (c2 * d3 - c3 * d2) + a2 * (c3 * d1 - c1 * d3) + a3 * (c1 * d2 - c2 * d1)),
            -i * (a1 * (b2 * d3 - b3 * d2) + a2 * (b3 * d1 - b1 * d3) + a3 * (b1 * d2 - b2 * d1)),
            i * (a1 * (b2 * c3 - b3 * c2) + a2 * (b3 * c1 - b1 * c3) + a3 * (b1 * c2 - b2 * c1))};
}

// Compares the squared length, so anything up to 0.001 long counts as zero: (0.0005, 0, 0) gives
// 2.5e-7. A vector with a NaN is not zero.
bool IsZero(const std::array<double, 3>& v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= 1e-6;
}

constexpr std::array<double, 3> kZero{0, 0, 0};
constexpr std::array<double, 3> kOne{1, 1, 1};

// T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1. With
// only T, R and S the library multiplied them in single precision, else it
// kept each part apart (composed later in double).
Matrix4 LocalTransform(const Properties& p)
{
    // Stays 0, meaning XYZ, when the file gives no order.
    double order = 0;
    p.Number("RotationOrder", order);
    const std::array<double, 3> rotationPivot = p.Vector("RotationPivot", kZero);
    const std::array<double, 3> scalingPivot = p.Vector("ScalingPivot", kZero);
    const std::array<double, 3> rotationOffset = p.Vector("RotationOffset", kZero);
    const std::array<double, 3> scalingOffset = p.Vector("ScalingOffset", kZero);
    const std::array<double, 3> pre = p.Vector("PreRotation", kZero);
    const std::array<double, 3> post = p.Vector("PostRotation", kZero);
    const Matrix4 translation = Translation(p.Vector("Lcl Translation", kZero));
    const Matrix4 rotation =
        Rotation(p.Vector("Lcl Rotation", kZero), std::isfinite(order) ? static_cast<int>(order) : 0);
    // The default has to be one, since a scale of zero would flatten every model that does not
    // state its scale.
    const Matrix4 scaling = Scaling(p.Vector("Lcl Scaling", kOne));
    // Decides between the two ways of composing. One part beyond the threshold is enough to bring
    // in the whole chain, the tiny ones included.
    const bool parted = !IsZero(rotationPivot) || !IsZero(scalingPivot) || !IsZero(rotationOffset) ||
                        !IsZero(scalingOffset) || !IsZero(pre) || !IsZero(post);
    if (!parted)
        return SingleProduct(SingleProduct(translation, rotation), scaling);
    // Listed in the order of multiplication, so the last entry acts on a point first. The pivots
    // come in pairs around what they serve: with a rotation pivot of (1, 0, 0), the point (1, 0,
    // 0) is moved to the origin, turned there and moved back, and so stays in place. The pre- and
    // post-rotation use XYZ whatever the model's own order is.
    const Matrix4 parts[] = {
        translation,
        Translation(rotationOffset),
        Translation(rotationPivot),
        Rotation(pre, 0),
        rotation,
        SingleInverse(Rotation(post, 0)),
        Translation(rotationPivot, -1),
        Translation(scalingOffset),
        Translation(scalingPivot),
        scaling,
        Translation(scalingPivot, -1),
    };
    Matrix4 m = kIdentity;
    for (const Matrix4& part : parts)
        m = Multiply(m, part);
    return m;
}

// Only the node's own geometry takes it, never its children.
Matrix4 GeometricTransform(const Properties& p)
{
    // Scales first, then turns, then moves: with a scale of 2 and a translation of (5, 0, 0), the
    // point (1, 0, 0) lands on (7, 0, 0).
    return Multiply(Translation(p.Vector("GeometricTranslation", kZero)),
                    Multiply(Rotation(p.Vector("GeometricRotation", kZero), 0),
                             Scaling(p.Vector("GeometricScaling", kOne))));
}

// Treats the matrix as affine: the bottom row is not looked at and there is no division by w.
ASE::VECTOR3 Apply(const Matrix4& m, const ASE::VECTOR3& v)
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}

// A missing child gives an empty list, which callers treat as nothing there. A child that is
// present but not a list of numbers refuses the whole file.
std::vector<double> RealsNamed(const FbxNode& node, const char* name)
{
    std::vector<double> reals;
    const FbxNode* child = node.Child(name);
    if (child != nullptr && !RealsOf(*child, reals))
        throw Refusal{"a list of numbers holds something else"};
    return reals;
}

std::vector<std::int64_t> IntegersNamed(const FbxNode& node, const char* name)
{
    std::vector<std::int64_t> integers;
    const FbxNode* child = node.Child(name);
    if (child != nullptr && !IntegersOf(*child, integers))
        throw Refusal{"a list of indices holds something else"};
    return integers;
}

// Empty when the child is missing, so a comparison with an expected word simply fails.
std::string WordOf(const FbxNode& element, const char* name)
{
    const FbxNode* child = element.Child(name);
    return child == nullptr ? std::string() : TextAt(*child, 0);
}

// The element of that type the first Layer names, as the importer library
// takes it; without Layer nodes, the first element of that type.
const FbxNode* FirstLayerElement(const FbxNode& geometry, const std::string& type)
{
    for (const FbxNode& layer : geometry.children) {
        if (layer.name != "Layer")
            continue;
        for (const FbxNode& entry : layer.children) {
            if (entry.name != "LayerElement" || WordOf(entry, "Type") != type)
                continue;
            double index = 0;
            const FbxNode* typed = entry.Child("TypedIndex");
            // An entry without a readable index is passed over; a later entry of the same type in
            // this layer may still serve.
            if (typed == nullptr || !NumberAt(*typed, 0, index))
                continue;
            for (const FbxNode& element : geometry.children) {
                double own = 0;
                // Each element carries its own number as its first property, and the layer's
                // TypedIndex refers to that, not to the element's place in the list.
                if (element.name == type && NumberAt(element, 0, own) && own == index)
                    return &element;
            }
            // The layer names an element that does not exist: there is none, rather than some
            // other one.
            return nullptr;
        }
        // Reached in the first Layer when it names nothing of this type; further layers are not
        // looked at.
        return nullptr;
    }
    return geometry.Child(type);
}

// The sizes add up to the number of corners, and uvs is either empty or as long as corners.
// MeshesOf steps through all of them together on that basis.
struct Polygons {
    std::vector<ASE::VECTOR3> positions;
    std::vector<int> sizes;
    std::vector<int> corners;     // position indices, polygon after polygon
    std::vector<ASE::VECTOR3> uvs; // one per corner; empty: none
};

// Copies the first n indices after checking each against size. A list that is too short, a
// negative index or one too large fails; entries beyond n are ignored.
bool Counted(const std::vector<std::int64_t>& index, std::size_t n, std::size_t size, std::vector<std::size_t>& out)
{
    if (index.size() < n)
        return false;
    out.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The sign is tested first, because as an unsigned number a negative index would only look
        // very large.
        if (index[k] < 0 || static_cast<std::uint64_t>(index[k]) >= size)
            return false;
        out[k] = static_cast<std::size_t>(index[k]);
    }
    return true;
}

// For each corner (or polygon, or control point) the element's value index:
// false when the element's mapping is not one this reader takes or an index
// falls outside its list.
bool ValueIndices(const FbxNode& element, const char* indexName, std::size_t values, const Polygons& polygons,
                  std::vector<std::size_t>& perCorner)
{
    const std::string mapping = WordOf(element, "MappingInformationType");
    const std::string reference = WordOf(element, "ReferenceInformationType");
    const bool indexed = reference == "IndexToDirect" || reference == "Index";
    const std::vector<std::int64_t> index = indexed ? IntegersNamed(element, indexName) : std::vector<std::int64_t>();
    // Builds a table of n value indices. With an index list it is the checked list, otherwise 0,
    // 1, 2 and so on, which needs at least n values.
    const auto direct = [&](std::size_t n, std::vector<std::size_t>& out) {
        if (indexed)
            return Counted(index, n, values, out);
        if (n > values)
            return false;
        out.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            out[k] = k;
        return true;
    };
    std::vector<std::size_t> table;
    perCorner.clear();
    // The table is already one entry per corner. On failure the result may be half filled, so
    // callers must not use it after false.
    if (mapping == "ByPolygonVertex")
        return direct(polygons.corners.size(), perCorner);
    if (mapping == "ByVertice" || mapping == "ByVertex" || mapping == "ByControlPoint") {
        if (!direct(polygons.positions.size(), table))
            return false;
        // The table has one entry per position, and PolygonsOf has already checked the corners
        // against the positions.
        for (const int corner : polygons.corners)
            perCorner.push_back(table[static_cast<std::size_t>(corner)]);
        return true;
    }
    if (mapping == "ByPolygon") {
        if (!direct(polygons.sizes.size(), table))
            return false;
        // Repeats each polygon's entry for its corners: sizes 3, 4 with table 5, 2 give 5, 5, 5,
        // 2, 2, 2, 2.
        for (std::size_t p = 0; p < polygons.sizes.size(); ++p)
            perCorner.insert(perCorner.end(), static_cast<std::size_t>(polygons.sizes[p]), table[p]);
        return true;
    }
    if (mapping == "AllSame") {
        if (!direct(1, table))
            return false;
        perCorner.assign(polygons.corners.size(), table[0]);
        return true;
    }
    return false;
}

// A layer whose mapping or indices do not fit leaves the mesh without
// texture coordinates rather than refusing the file.
void ReadUvs(const FbxNode& geometry, Polygons& polygons)
{
    const FbxNode* element = FirstLayerElement(geometry, "LayerElementUV");
    if (element == nullptr)
        return;
    const std::vector<double> uv = RealsNamed(*element, "UV");
    std::vector<std::size_t> perCorner;
    // Values come in pairs, so seven numbers count as three coordinates. Indices are checked
    // against that count, which keeps 2 * k + 1 within the list below.
    if (!ValueIndices(*element, "UVIndex", uv.size() / 2, polygons, perCorner))
        return;
    polygons.uvs.reserve(perCorner.size());
    for (const std::size_t k : perCorner)
        polygons.uvs.push_back({Single(uv[2 * k]), Single(uv[2 * k + 1]), 0});
}

// Reads points and polygons and places the points by the geometric transform, so the meshes made
// from them need no further offset of their own.
Polygons PolygonsOf(const FbxNode& geometry, const Matrix4& geometric)
{
    Polygons polygons;
    const std::vector<double> points = RealsNamed(geometry, "Vertices");
    polygons.positions.reserve(points.size() / 3);
    // One or two numbers left over at the end make no point.
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
        polygons.positions.push_back(Apply(geometric, {Single(points[k]), Single(points[k + 1]), Single(points[k + 2])}));
    const std::vector<std::int64_t> index = IntegersNamed(geometry, "PolygonVertexIndex");
    polygons.corners.reserve(index.size());
    int open = 0;
    for (const std::int64_t k : index) {
        // The last corner of a polygon is stored as its complement, which is negative: 0, 1, 2, -4
        // is the quad 0, 1, 2, 3, as ~(-4) is 3. This also lets vertex 0 close a polygon, as -1.
        const std::int64_t corner = k < 0 ? ~k : k;
        if (static_cast<std::uint64_t>(corner) >= polygons.positions.size())
            throw Refusal{"a polygon names a vertex that is not there"};
        polygons.corners.push_back(static_cast<int>(corner));
        ++open;
        if (k < 0) {
            polygons.sizes.push_back(open);
            open = 0;
        }
    }
    // A last polygon without its closing corner is no polygon.
    polygons.corners.resize(polygons.corners.size() - static_cast<std::size_t>(open));
    // Has to come after the trim above, since the coordinates are matched against the final
    // corners and polygons.
    ReadUvs(geometry, polygons);
    return polygons;
}

// Each polygon's material, into the model's material list: AllSame takes
// the first, and a list that does not fit the polygons gives them all the
// first, as the importer library takes it.
std::vector<std::int64_t> PolygonMaterials(const FbxNode& geometry, std::size_t polygons)
{
    // The result has one entry per polygon in every case. The values themselves are not checked
    // here; MeshesOf sends those outside the model's list to the default material.
    std::vector<std::int64_t> out(polygons, 0);
    const FbxNode* element = FirstLayerElement(geometry, "LayerElementMaterial");
    if (element == nullptr)
        return out;
    const std::vector<std::int64_t> materials = IntegersNamed(*element, "Materials");
    const std::string mapping = WordOf(*element, "MappingInformationType");
    if (mapping == "AllSame" && !materials.empty())
        out.assign(polygons, materials[0]);
    else if (mapping == "ByPolygon" && materials.size() == polygons)
        out = materials;
    return out;
}

// 6.1 files connect a model's textures to the model itself and pick one per
// polygon through the texture layer.
std::vector<std::int64_t> PolygonTextures(const FbxNode& geometry, std::size_t polygons)
{
    // -1 stands for no texture. Unlike the materials, a list that does not fit gives none and not
    // the first.
    std::vector<std::int64_t> out(polygons, -1);
    const FbxNode* element = FirstLayerElement(geometry, "LayerElementTexture");
    if (element == nullptr)
        return out;
    const std::vector<std::int64_t> textures = IntegersNamed(*element, "TextureId");
    const std::string mapping = WordOf(*element, "MappingInformationType");
    if (mapping == "AllSame" && !textures.empty())
        out.assign(polygons, textures[0]);
    else if (mapping == "ByPolygon" && textures.size() == polygons)
        out = textures;
    return out;
}

// Without a property only plain object links count, with one only links to that very property. The
// result keeps the file's order, which the material and texture numbers of the polygons refer to.
std::vector<std::size_t> ChildrenOf(const Graph& graph, std::size_t parent, const char* kind,
                                    const char* property = nullptr)
{
    std::vector<std::size_t> out;
    for (const std::size_t k : graph.into[parent])
        if (const Link& link = graph.links[k]; graph.objects[link.child].kind == kind &&
            (property == nullptr ? link.property.empty() : link.property == property))
            out.push_back(link.child);
    return out;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    // Padding, line breaks and other characters give -1, and FromBase64 skips them.
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Collects six bits per character and gives out a byte whenever eight are held. "TW" holds 12
// bits, gives "M" and keeps 4; "TWFu" gives "Man". Bits left at the end are dropped, so "TWE="
// gives "Ma".
std::vector<unsigned char> FromBase64(const std::string& text)
{
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const int v = Base64Value(c);
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<unsigned char>((bits >> held) & 0xFF));
        }
    }
    return out;
}

// A Video's Content: raw bytes in a binary file, base64 text in an ASCII one
// (in one string or many).
std::vector<unsigned char> ContentOf(const FbxNode& video, bool binary)
{
    const FbxNode* content = video.Child("Content");
    if (content == nullptr)
        return {};
    if (binary) {
        const std::string bytes = TextAt(*content, 0);
        return {bytes.begin(), bytes.end()};
    }
    std::string text;
    // The pieces are joined before decoding, because one may end in the middle of a group of
    // characters.
    for (const FbxProperty& p : content->properties)
        if (p.kind == FbxProperty::FBX_TEXT)
            text += p.text;
    return FromBase64(text);
}

// Fills one scene from one document. Nodes drive the work: AddNode asks MeshesOf for a model's
// meshes, which in turn asks MaterialIndex for materials, so only materials that some mesh uses
// reach the scene.
class Builder {
public:
    Builder(const FbxDocument& document, ImageSizeReader imageSize, ImportedScene& scene)
        : m_document(document), m_graph(GraphOf(document)), m_imageSize(imageSize), m_scene(scene)
    {
    }

    void Build()
    {
        // A link of a model to itself does not make it a child. Any other link between models
        // does, also one with a property, although AddNode follows plain links only; a model
        // joined by such a link alone is added by the second pass.
        std::vector<bool> isChild(m_graph.objects.size(), false);
        for (const Link& link : m_graph.links)
            if (IsModel(link.child) && IsModel(link.parent) && link.child != link.parent)
                isChild[link.child] = true;
        // Shared by all AddNode calls, so a model with two parents is placed once.
        std::vector<bool> added(m_graph.objects.size(), false);
        for (std::size_t k = 0; k < m_graph.objects.size(); ++k)
            if (IsModel(k) && !isChild[k])
                AddNode(k, -1, added);
        // Models only reachable through a loop of parents.
        for (std::size_t k = 0; k < m_graph.objects.size(); ++k)
            if (IsModel(k) && !added[k])
                AddNode(k, -1, added);
        // Can be tested only now, since the meshes come into being while the nodes are added.
        if (m_scene.meshes.empty())
            throw Refusal{"the scene holds no meshes"};
        m_scene.axes = AxesOf();
    }

private:
    bool IsModel(std::size_t k) const { return m_graph.objects[k].kind == "Model"; }

    void AddNode(std::size_t model, int parent, std::vector<bool>& added)
    {
        // Parents before children, each model once.
        std::vector<std::pair<std::size_t, int>> work{{model, parent}};
        // A stack of its own instead of recursion, so a very deep hierarchy does not use up the
        // call stack.
        while (!work.empty()) {
            const auto [k, up] = work.back();
            work.pop_back();
            // A model can wait on the stack twice, under two parents. The entry popped first
            // decides its parent.
            if (added[k])
                continue;
            added[k] = true;
            const Object& object = m_graph.objects[k];
            const Properties properties(m_graph, object);
            ImportedNode node;
            node.name = object.name;
            node.parent = up;
            node.transform = LocalTransform(properties);
            // MeshesOf adds meshes and materials but no nodes, so this number still holds at the
            // push.
            const int self = static_cast<int>(m_scene.nodes.size());
            node.meshes = MeshesOf(k, properties);
            m_scene.nodes.push_back(std::move(node));
            std::vector<std::size_t> children;
            for (const std::size_t c : ChildrenOf(m_graph, k, "Model"))
                if (!added[c])
                    children.push_back(c);
            // Pushed in reverse, so they are popped in the file's order, each with its whole
            // subtree before the next one.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                work.push_back({*c, self});
        }
    }

    // 7.x hangs a Geometry under the model; 6.1 keeps it in the model.
    const FbxNode* GeometryOf(std::size_t model) const
    {
        // The first geometry of subclass "Mesh" is taken and other kinds are passed over.
        for (const std::size_t g : ChildrenOf(m_graph, model, "Geometry"))
            if (m_graph.objects[g].subclass == "Mesh")
                return m_graph.objects[g].node;
        const FbxNode& own = *m_graph.objects[model].node;
        return own.Child("Vertices") != nullptr && own.Child("PolygonVertexIndex") != nullptr ? &own : nullptr;
    }

    // A Line geometry as segments of two corners, which the mapping drops
    // with its warning, as it did the importer library's lines.
    std::vector<int> LinesOf(std::size_t model, const Properties& properties)
    {
        // The first Line geometry decides: the loop returns from it whether or not it gave any
        // segments.
        for (const std::size_t g : ChildrenOf(m_graph, model, "Geometry")) {
            if (m_graph.objects[g].subclass != "Line")
                continue;
            const FbxNode& line = *m_graph.objects[g].node;
            const Matrix4 geometric = GeometricTransform(properties);
            const std::vector<double> points = RealsNamed(line, "Points");
            const std::vector<std::int64_t> index = IntegersNamed(line, "PointsIndex");
            ImportedMesh mesh;
            for (std::size_t k = 0; k + 2 < points.size(); k += 3)
                mesh.positions.push_back(
                    Apply(geometric, {Single(points[k]), Single(points[k + 1]), Single(points[k + 2])}));
            // Each entry starts a segment to the next one, except a negative entry, which ends its
            // line: 0, 1, -3 gives 0-1 and 1-2. After the last entry the next one wraps round to
            // the first. Segments with an end outside the points are left out.
            for (std::size_t k = 0; k < index.size(); ++k) {
                const std::int64_t from = index[k], next = index[(k + 1) % index.size()];
                const std::int64_t to = next < 0 ? ~next : next;
                if (from < 0 || static_cast<std::uint64_t>(from) >= mesh.positions.size() ||
                    static_cast<std::uint64_t>(to) >= mesh.positions.size())
                    continue;
                mesh.faceSizes.push_back(2);
                mesh.positionIndices.push_back(static_cast<int>(from));
                mesh.positionIndices.push_back(static_cast<int>(to));
            }
            if (mesh.faceSizes.empty())
                return {};
            m_scene.meshes.push_back(std::move(mesh));
            return {static_cast<int>(m_scene.meshes.size()) - 1};
        }
        return {};
    }

    // Returns the positions in the scene of the meshes made for this model, one per group of
    // polygons with the same material.
    std::vector<int> MeshesOf(std::size_t model, const Properties& properties)
    {
        const FbxNode* geometry = GeometryOf(model);
        if (geometry == nullptr)
            return LinesOf(model, properties);
        const Polygons polygons = PolygonsOf(*geometry, GeometricTransform(properties));
        const std::vector<std::int64_t> materials = PolygonMaterials(*geometry, polygons.sizes.size());
        const std::vector<std::int64_t> textures = PolygonTextures(*geometry, polygons.sizes.size());
        const std::vector<std::size_t> modelMaterials = ChildrenOf(m_graph, model, "Material");
        const std::vector<std::size_t> modelTextures = ChildrenOf(m_graph, model, "Texture");
        // One mesh per material, in the order of the model's list; a polygon
        // naming none takes the default material.
        std::map<std::int64_t, std::vector<std::size_t>> groups;
        // With two materials in the model's list, polygons naming 1, 0, 7, 1 give the groups -1:
        // {2}, 0: {1}, 1: {0, 3}. The map is sorted, so the default material's mesh comes first.
        for (std::size_t p = 0; p < materials.size(); ++p) {
            const std::int64_t m = materials[p];
            groups[m >= 0 && static_cast<std::uint64_t>(m) < modelMaterials.size() ? m : -1].push_back(p);
        }
        // Where each polygon's corners begin, with the end as an extra entry: sizes 3, 4, 3 give
        // 0, 3, 7, 10.
        std::vector<std::size_t> starts(polygons.sizes.size() + 1, 0);
        for (std::size_t p = 0; p < polygons.sizes.size(); ++p)
            starts[p + 1] = starts[p] + static_cast<std::size_t>(polygons.sizes[p]);
        std::vector<int> meshes;
        // From a position of the whole geometry to its number in the mesh being built, -1 when not
        // yet taken. One table serves all groups.
        std::vector<int> local(polygons.positions.size(), -1);
        for (const auto& [m, members] : groups) {
            // The group's first polygon chooses the texture for the whole group, as polygons are
            // split by material and not by texture.
            const std::int64_t t = textures[members.front()];
            const std::size_t texture = t >= 0 && static_cast<std::uint64_t>(t) < modelTextures.size()
                                            ? modelTextures[static_cast<std::size_t>(t)]
                                            : m_graph.objects.size();
            const std::size_t material =
                m < 0 ? m_graph.objects.size() : modelMaterials[static_cast<std::size_t>(m)];
            ImportedMesh mesh;
            mesh.material = MaterialIndex(material, texture);
            // Each part holds only its own points: parts never copy the whole list.
            std::vector<std::size_t> touched;
            for (const std::size_t p : members) {
                mesh.faceSizes.push_back(polygons.sizes[p]);
                for (std::size_t c = starts[p]; c < starts[p + 1]; ++c) {
                    const std::size_t point = static_cast<std::size_t>(polygons.corners[c]);
                    // A point shared by several polygons is copied at its first use, and later
                    // corners reuse its number.
                    if (local[point] < 0) {
                        local[point] = static_cast<int>(mesh.positions.size());
                        mesh.positions.push_back(polygons.positions[point]);
                        touched.push_back(point);
                    }
                    mesh.positionIndices.push_back(local[point]);
                    if (!polygons.uvs.empty()) {
                        // Coordinates are stored per corner and not shared, so each index is just
                        // the running count.
                        mesh.uvIndices.push_back(static_cast<int>(mesh.uvs.size()));
                        mesh.uvs.push_back(polygons.uvs[c]);
                    }
                }
            }
            // Only the entries this group set are cleared, which costs far less than refilling the
            // table when there are many small groups.
            for (const std::size_t point : touched)
                local[point] = -1;
            meshes.push_back(static_cast<int>(m_scene.meshes.size()));
            m_scene.meshes.push_back(std::move(mesh));
        }
        return meshes;
    }

    // Into the scene's materials, once per material and texture; the index
    // past the objects stands for none.
    int MaterialIndex(std::size_t material, std::size_t modelTexture)
    {
        // The texture belongs to the key because one material may be used with different model
        // textures, each needing a scene material of its own.
        const auto key = std::make_pair(material, modelTexture);
        if (const auto found = m_materials.find(key); found != m_materials.end())
            return found->second;
        ImportedMaterial out;
        out.name = "DefaultMaterial";
        // The model's texture holds unless the material has a map of its own, which replaces it
        // below.
        std::size_t texture = modelTexture;
        if (material < m_graph.objects.size()) {
            const Object& object = m_graph.objects[material];
            const Properties properties(m_graph, object);
            out.name = object.name;
            double opacity = 1;
            if (properties.Number("Opacity", opacity))
                out.opacity = opacity;
            const FbxNode* model = object.node->Child("ShadingModel");
            const std::string shading = model == nullptr ? std::string() : TextAt(*model, 0);
            out.shading = shading == "phong" || shading == "Phong"       ? "Phong"
                          : shading == "lambert" || shading == "Lambert" ? "Gouraud"
                                                                         : "";
            // A physically based material names its base colour's map instead.
            for (const char* property : {"DiffuseColor", "Maya|TEX_color_map", "Maya|baseColor",
                                         "3dsMax|Parameters|base_color_map"}) {
                // The properties are tried in the listed order and the first with a texture wins,
                // so "DiffuseColor" goes before the physically based names.
                const std::vector<std::size_t> diffuse = ChildrenOf(m_graph, material, "Texture", property);
                if (!diffuse.empty()) {
                    texture = diffuse.front();
                    break;
                }
            }
        }
        if (texture < m_graph.objects.size())
            TextureOf(texture, out);
        const int index = static_cast<int>(m_scene.materials.size());
        m_scene.materials.push_back(std::move(out));
        m_materials.emplace(key, index);
        return index;
    }

    // The relative name is preferred, and the absolute one fills in when that is missing or empty.
    void TextureOf(std::size_t texture, ImportedMaterial& out) const
    {
        const FbxNode& node = *m_graph.objects[texture].node;
        const FbxNode* relative = node.Child("RelativeFilename");
        const FbxNode* absolute = node.Child("FileName");
        if (relative != nullptr)
            out.diffuseTexture = TextAt(*relative, 0);
        if (out.diffuseTexture.empty() && absolute != nullptr)
            out.diffuseTexture = TextAt(*absolute, 0);
        // The embedded images serve only for their size here, so without a size reader none is
        // decoded.
        if (m_imageSize == nullptr)
            return;
        for (const std::size_t video : ChildrenOf(m_graph, texture, "Video")) {
            const std::vector<unsigned char> bytes = ContentOf(*m_graph.objects[video].node, m_document.binary);
            int width = 0, height = 0;
            // An empty or unreadable image is passed over for the next one; if none can be sized,
            // the embedded size stays as it was.
            if (!bytes.empty() && m_imageSize(bytes.data(), bytes.size(), width, height)) {
                out.embeddedWidth = width;
                out.embeddedHeight = height;
                return;
            }
        }
    }

    const FbxNode* GlobalSettings() const
    {
        // The top level is looked at first, then the Objects section, where 6.1 files keep these
        // settings.
        if (const FbxNode* settings = m_document.root.Child("GlobalSettings"))
            return settings;
        const FbxNode* objects = m_document.root.Child("Objects");
        return objects == nullptr ? nullptr : objects->Child("GlobalSettings");
    }

    // The axes count as given as soon as the file has settings. A single key that is missing or
    // unreadable keeps the default of DeclaredAxes, where DeclaredAxesOf in the Assimp reader
    // gives up all six.
    DeclaredAxes AxesOf() const
    {
        DeclaredAxes axes;
        const FbxNode* settings = GlobalSettings();
        if (settings == nullptr)
            return axes;
        const FbxNode* properties = PropertiesOf(*settings);
        int* fields[] = {&axes.up, &axes.upSign, &axes.front, &axes.frontSign, &axes.coord, &axes.coordSign};
        const char* keys[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
        for (std::size_t k = 0; k < 6; ++k) {
            const Found f = FindIn(properties, keys[k]);
            double value = 0;
            // The bound keeps the conversion to int in range, and a NaN fails it too.
            if (f.node != nullptr && NumberAt(*f.node, f.first, value) && std::fabs(value) < 1e9)
                *fields[k] = static_cast<int>(value);
        }
        axes.given = true;
        return axes;
    }

    const FbxDocument& m_document;
    const Graph m_graph;
    // May be null, in which case embedded images get no size.
    ImageSizeReader m_imageSize;
    ImportedScene& m_scene;
    // From a pair of object positions, material and texture, to the position in the scene's
    // materials. The number of objects stands for none in either place.
    std::map<std::pair<std::size_t, std::size_t>, int> m_materials;
};

// What the header extension says; a binary file's own version word can be
// older than its content (FBX 5.0 files say 3000).
int VersionOf(const FbxDocument& document)
{
    double version = 0;
    const FbxNode* header = document.root.Child("FBXHeaderExtension");
    const FbxNode* said = header == nullptr ? nullptr : header->Child("FBXVersion");
    // Numbers outside this range, such as 0, are not believed, and the document's own version is
    // used.
    if (said != nullptr && NumberAt(*said, 0, version) && version > 0 && version < 1e6)
        return static_cast<int>(version);
    return document.version;
}

} // namespace

bool ReadFbxSceneOf(const FbxDocument& document, ImageSizeReader imageSize, ImportedScene& scene,
                    std::string& reason)
{
    try {
        // Before 6.0 a file keeps its models outside any Objects section and
        // links them by name lists: another layout altogether.
        if (const int version = VersionOf(document); version > 0 && version < 6000) {
            // Reached only for a known version: one of 0 or below counts as unknown, and the file
            // is tried anyway.
            reason = "FBX " + std::to_string(version) + " is older than the versions read (6.0 and later)";
            return false;
        }
        // Built apart from the caller's scene, which therefore stays untouched when anything below
        // throws.
        ImportedScene built;
        // The Builder is a temporary and ends with this statement, so nothing refers to built any
        // more when it is moved.
        Builder(document, imageSize, built).Build();
        scene = std::move(built);
        return true;
    } catch (const Refusal& refusal) {
        // Refusal does not derive from std::exception and needs this handler. The one for
        // bad_alloc has to stand before the general one, which would catch it too.
        reason = refusal.text;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return false;
}

bool ReadFbxSceneFrom(const unsigned char* bytes, std::size_t size, ImageSizeReader imageSize, ImportedScene& scene,
                      std::string& reason)
{
    // Lives until the call below returns, which the graph's pointers into it need.
    FbxDocument document;
    if (!ReadFbxDocument(bytes, size, document, reason))
        return false;
    return ReadFbxSceneOf(document, imageSize, scene, reason);
}

bool ReadFbxScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene, std::string& reason)
{
    // Binary mode keeps the bytes as they are; in text mode Windows would alter line ends within
    // the data.
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return false;
    }
    // The extra parentheses stop this from being read as a function declaration. An empty file
    // goes on to the parser with size 0.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadFbxSceneFrom(bytes.data(), bytes.size(), imageSize, scene, reason);
}
