/*
 * Turns the bytes of a .glb file into a ModelScene of nodes, meshes, materials and textures. load
 * reads the file, and load_from_memory takes the bytes through the container check, the parser,
 * the checks of views and totals, and last the Builder. That order matters: the element readers do
 * no bounds checks of their own and rely on check_views having passed. Builder walks the node tree
 * and makes each mesh, material and texture when something first names it. Failures travel up as
 * null or false with the reason in one shared error string.
 */
#include "engine/assets/GltfLoader.h"

#include <sys/stat.h>
#include <tiny_gltf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/EmbeddedImage.h"
#include "engine/assets/GlbContainer.h"
#include "engine/assets/ModelScene.h"
#include "engine/platform/LogText.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace {

// Bounds of every view and accessor against the data they point into.
std::optional<std::string> check_views(const tinygltf::Model& model) {
    for (const tinygltf::BufferView& view : model.bufferViews) {
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
            return "buffer view names a missing buffer";
        }
        const std::size_t size = model.buffers[view.buffer].data.size();
        // The length is compared with what remains after the offset, because offset plus length
        // could wrap. In a buffer of 100 bytes, offset 90 leaves room for 10, so a length of 20 is
        // refused.
        if (view.byteOffset > size || view.byteLength > size - view.byteOffset) {
            return "buffer view runs past its buffer";
        }
    }
    for (const tinygltf::Accessor& accessor : model.accessors) {
        if (accessor.sparse.isSparse) return "sparse accessors are not supported";
        // glTF lets an accessor have no view, stored as -1, but element_at indexes the views
        // without asking, so it is refused here.
        if (accessor.bufferView < 0 ||
            static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
            return "accessor names a missing buffer view";
        }
        const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
        const int component = tinygltf::GetComponentSizeInBytes(accessor.componentType);
        const int components = tinygltf::GetNumComponentsInType(accessor.type);
        if (component <= 0 || components <= 0) return "accessor has an unknown type";
        const std::size_t element = static_cast<std::size_t>(component) * components;
        const int stride = accessor.ByteStride(view);
        // ByteStride gives -1 for a layout it cannot accept. A stride smaller than the element,
        // such as 8 for a float VEC3 of 12 bytes, would make neighbours overlap.
        if (stride <= 0 || static_cast<std::size_t>(stride) < element) {
            return "accessor has a bad stride";
        }
        // With no elements nothing is read, and count - 1 below would wrap.
        if (accessor.count == 0) continue;
        // The end of the last element, without padding after it. Three float VEC3 with stride 16
        // from offset 4 end at 4 + 2 * 16 + 12 = 48, so a view of 48 bytes is enough.
        const std::size_t last = accessor.byteOffset + (accessor.count - 1) * stride + element;
        // The test of the count is not redundant: a huge count could wrap the product above to a
        // small number. An element takes at least one byte, so a valid count never exceeds the
        // view's length.
        if (accessor.byteOffset > view.byteLength || last > view.byteLength ||
            accessor.count > view.byteLength) {
            return "accessor runs past its buffer view";
        }
    }
    return std::nullopt;
}

// Needs a model that passed check_views and an index below the accessor's count. The address may
// be unaligned, so readers of wider types copy from it with memcpy.
const std::uint8_t* element_at(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                               std::size_t index) {
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    const std::uint8_t* base =
        model.buffers[view.buffer].data.data() + view.byteOffset + accessor.byteOffset;
    return base + index * static_cast<std::size_t>(accessor.ByteStride(view));
}

// Normalized integers map their full range to 0..1, so byte 255 gives 1.0 and byte 51 gives 0.2;
// otherwise byte 51 gives 51.0. Component types not listed read as 0.
float component_as_float(const std::uint8_t* at, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? *at / 255.0f : *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            std::memcpy(&value, at, sizeof value);
            return normalized ? value / 65535.0f : value;
        }
        default:
            return 0.0f;
    }
}

std::uint32_t index_at(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                       std::size_t i) {
    const std::uint8_t* at = element_at(model, accessor, i);
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        // Reads four bytes, which is right for unsigned int only; _read_indices lets no type but
        // the three unsigned ones get this far.
        default: {
            std::uint32_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
    }
}

// An attribute that is absent and one that names a missing accessor look the same to the caller.
// _surface fails without positions, while normals and texture coordinates are simply left out.
const tinygltf::Accessor* attribute(const tinygltf::Model& model,
                                    const tinygltf::Primitive& primitive, const char* name) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) return nullptr;
    if (found->second < 0 || static_cast<std::size_t>(found->second) >= model.accessors.size()) {
        return nullptr;
    }
    return &model.accessors[found->second];
}

// Guards the raw copies into glm::vec3: only float elements of the right shape have the same
// bytes.
bool is_float_vec(const tinygltf::Accessor& accessor, int type) {
    return accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && accessor.type == type;
}

// What building the meshes would allocate, before any of it is: a single accessor
// can be named by any number of primitives.
std::optional<std::string> check_totals(const tinygltf::Model& model) {
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    for (const tinygltf::Mesh& mesh : model.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // The parser leaves the mode at -1 when the file states none, and the format's default
            // is triangles.
            const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
            const tinygltf::Accessor* positions = attribute(model, primitive, "POSITION");
            if (mode != TINYGLTF_MODE_TRIANGLES || !positions) continue;
            // An index accessor that does not exist is counted as if there were none;
            // _read_indices refuses the primitive later.
            const bool indexed =
                primitive.indices >= 0 &&
                static_cast<std::size_t>(primitive.indices) < model.accessors.size();
            vertices += positions->count;
            triangles +=
                (indexed ? model.accessors[primitive.indices].count : positions->count) / 3;
            // Testing after each addition keeps the sums from wrapping, since a single count is
            // already bounded by its view's length.
            if (vertices > GltfLoader::MAX_VERTICES) return "more than 1048576 vertices";
            if (triangles > GltfLoader::MAX_TRIANGLES) return "more than 1048576 triangles";
        }
    }
    return std::nullopt;
}

// Builds the scene from a checked model, for one call of build. The model and the error string are
// held by reference and must outlive it. The three vectors are caches with the same indices as the
// model's own lists, where null means not built yet, so things named twice are shared.
class Builder {
public:
    Builder(const tinygltf::Model& model, std::string& error) : _model(model), _error(error) {
        _materials.resize(model.materials.size());
        _textures.resize(model.textures.size());
        _meshes.resize(model.meshes.size());
    }

    std::shared_ptr<ModelScene> build(const std::string& name) {
        std::vector<ModelScene::Node> nodes;
        // Node 0 is made up here: it carries the model's name, no mesh and parent -1. The file's
        // root nodes hang below it, which gives a scene one root however many the file has.
        nodes.push_back({name, {}, nullptr, -1});
        std::vector<bool> visited(_model.nodes.size(), false);
        for (const int root : _root_nodes()) {
            if (!_add_node(root, 0, 1, nodes, visited)) return nullptr;
        }
        return std::make_shared<ModelScene>(std::move(nodes));
    }

private:
    std::vector<int> _root_nodes() const {
        if (!_model.scenes.empty()) {
            // A default scene that is unset (-1) or out of range falls back to the first scene.
            const std::size_t scene =
                _model.defaultScene >= 0 &&
                        static_cast<std::size_t>(_model.defaultScene) < _model.scenes.size()
                    ? _model.defaultScene
                    : 0;
            return _model.scenes[scene].nodes;
        }
        // No scene: every node that is nobody's child is a root.
        std::vector<bool> is_child(_model.nodes.size(), false);
        for (const tinygltf::Node& node : _model.nodes) {
            for (const int child : node.children) {
                // A bad child index is only skipped here; _add_node reports it when it reaches the
                // parent.
                if (child >= 0 && static_cast<std::size_t>(child) < is_child.size()) {
                    is_child[child] = true;
                }
            }
        }
        std::vector<int> roots;
        for (std::size_t i = 0; i < is_child.size(); ++i) {
            // If nodes only name each other as children, none of them is a root and the scene
            // holds just the made-up node.
            if (!is_child[i]) roots.push_back(static_cast<int>(i));
        }
        return roots;
    }

    // Returns false so that a bool function can set the reason and leave in one statement.
    bool _fail(const char* why) {
        _error = why;
        return false;
    }

    // Appends the node and then its subtree, depth first, so a parent's index is always smaller
    // than its children's. On false the list is left half filled and build drops it.
    bool _add_node(int index, int parent, int depth, std::vector<ModelScene::Node>& nodes,
                   std::vector<bool>& visited) {
        if (index < 0 || static_cast<std::size_t>(index) >= _model.nodes.size()) {
            return _fail("node index out of range");
        }
        // Each level is a call here and in every walk of the tree later.
        if (depth > GltfLoader::MAX_NODE_DEPTH) return _fail("nodes nest deeper than 128 levels");
        // Refuses both a cycle, which would otherwise recurse until the depth limit, and a child
        // shared by two parents, which a list with one parent per node cannot express.
        if (visited[index]) return _fail("node appears twice in the tree");
        visited[index] = true;
        const tinygltf::Node& source = _model.nodes[index];
        ModelScene::Node node;
        node.name = source.name.empty() ? "Node" + std::to_string(index) : source.name;
        node.transform = _local_transform(source);
        node.parent = parent;
        if (source.mesh >= 0) {
            if (static_cast<std::size_t>(source.mesh) >= _model.meshes.size()) {
                return _fail("node names a missing mesh");
            }
            node.mesh = _mesh(source.mesh);
            // _mesh has already set the reason.
            if (!node.mesh) return false;
        }
        // The index is taken before the push, and children get this number rather than a
        // reference, because the vector may move its contents as it grows.
        const int self = static_cast<int>(nodes.size());
        nodes.push_back(std::move(node));
        for (const int child : source.children) {
            if (!_add_node(child, self, depth + 1, nodes, visited)) return false;
        }
        return true;
    }

    // A full matrix takes precedence; otherwise the transform is put together from rotation, scale
    // and translation, each of which stays neutral when the file leaves it out.
    static Transform3D _local_transform(const tinygltf::Node& node) {
        Transform3D transform;
        if (node.matrix.size() == 16) {
            // glTF and glm both store matrices column by column, so the 16 numbers are copied
            // straight through.
            glm::mat4 m(1.0f);
            for (int i = 0; i < 16; ++i)
                glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
            transform.basis = glm::mat3(m);
            // The fourth column is the translation; the bottom row is dropped, as an affine
            // transform has no use for it.
            transform.origin = glm::vec3(m[3]);
            return transform;
        }
        glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
        if (node.rotation.size() == 4) {
            // glTF stores a quaternion as x, y, z, w while this constructor takes w first, hence
            // element 3 in front. Normalising keeps a quaternion that is not quite of unit length
            // from scaling the node.
            rotation = glm::normalize(glm::quat(
                static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
        }
        glm::vec3 scale(1.0f);
        if (node.scale.size() == 3) {
            scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                     static_cast<float>(node.scale[2])};
        }
        transform.basis = basis::scaled(glm::mat3_cast(rotation), scale);
        if (node.translation.size() == 3) {
            transform.origin = {static_cast<float>(node.translation[0]),
                                static_cast<float>(node.translation[1]),
                                static_cast<float>(node.translation[2])};
        }
        return transform;
    }

    // Nodes that name the same mesh share one object. A mesh with only points or lines comes back
    // without surfaces but not null, since null means failure to _add_node.
    std::shared_ptr<Mesh> _mesh(int index) {
        if (_meshes[index]) return _meshes[index];
        auto mesh = std::make_shared<Mesh>();
        for (const tinygltf::Primitive& primitive : _model.meshes[index].primitives) {
            const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
            if (mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines are not drawn
            Mesh::Surface surface;
            if (!_surface(primitive, surface)) return nullptr;
            mesh->surfaces.push_back(std::move(surface));
        }
        // Stored only once every surface is built, so the cache never holds a partial mesh.
        _meshes[index] = mesh;
        return mesh;
    }

    // Positions come first because they set the number of vertices, which normals, texture
    // coordinates and indices are then measured against.
    bool _surface(const tinygltf::Primitive& primitive, Mesh::Surface& surface) {
        const tinygltf::Accessor* positions = attribute(_model, primitive, "POSITION");
        if (!positions || !is_float_vec(*positions, TINYGLTF_TYPE_VEC3)) {
            return _fail("primitive without float positions");
        }
        surface.vertices.resize(positions->count);
        for (std::size_t i = 0; i < positions->count; ++i) {
            std::memcpy(&surface.vertices[i].position, element_at(_model, *positions, i),
                        sizeof(glm::vec3));
        }
        const tinygltf::Accessor* normals = attribute(_model, primitive, "NORMAL");
        // Normals in another format or number do not fail the load; the vertices keep the values
        // they were created with.
        if (normals && is_float_vec(*normals, TINYGLTF_TYPE_VEC3) &&
            normals->count == positions->count) {
            for (std::size_t i = 0; i < normals->count; ++i) {
                std::memcpy(&surface.vertices[i].normal, element_at(_model, *normals, i),
                            sizeof(glm::vec3));
            }
        }
        _read_uvs(primitive, surface);
        if (!_read_indices(primitive, surface)) return false;
        if (primitive.material >= 0) {
            if (static_cast<std::size_t>(primitive.material) >= _model.materials.size()) {
                return _fail("primitive names a missing material");
            }
            surface.material = _material(primitive.material);
            if (!surface.material) return false;
        } else {
            // Primitives without a material share one default, made when the first of them turns
            // up.
            if (!_default_material) _default_material = std::make_shared<Material>();
            surface.material = _default_material;
        }
        return true;
    }

    void _read_uvs(const tinygltf::Primitive& primitive, Mesh::Surface& surface) {
        const tinygltf::Accessor* uvs = attribute(_model, primitive, "TEXCOORD_0");
        // Texture coordinates are optional, so an unsuitable set is ignored. Any component type
        // passes, but component_as_float reads zeros from those it does not know.
        if (!uvs || uvs->type != TINYGLTF_TYPE_VEC2 || uvs->count != surface.vertices.size()) {
            return;
        }
        const int type = uvs->componentType;
        const int size = tinygltf::GetComponentSizeInBytes(type);
        for (std::size_t i = 0; i < uvs->count; ++i) {
            const std::uint8_t* at = element_at(_model, *uvs, i);
            // The second component lies one component size further on: 4 bytes for floats, 2 for
            // unsigned shorts.
            surface.vertices[i].uv = {component_as_float(at, type, uvs->normalized),
                                      component_as_float(at + size, type, uvs->normalized)};
        }
    }

    bool _read_indices(const tinygltf::Primitive& primitive, Mesh::Surface& surface) {
        const std::size_t vertex_count = surface.vertices.size();
        if (primitive.indices < 0) {
            // Without an index list the vertices are used in order, three to a triangle. Leftovers
            // are cut off: 8 vertices give the indices 0 to 5.
            surface.indices.resize(vertex_count - vertex_count % 3);
            for (std::size_t i = 0; i < surface.indices.size(); ++i) {
                surface.indices[i] = static_cast<std::uint32_t>(i);
            }
            return true;
        }
        if (static_cast<std::size_t>(primitive.indices) >= _model.accessors.size()) {
            return _fail("primitive names a missing index accessor");
        }
        const tinygltf::Accessor& accessor = _model.accessors[primitive.indices];
        const int type = accessor.componentType;
        // index_at tells only these three types apart, so anything else has to be stopped before
        // the loop.
        if (accessor.type != TINYGLTF_TYPE_SCALAR ||
            (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
             type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
             type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            return _fail("indices are not unsigned integers");
        }
        // An incomplete last triangle is dropped here too, so 10 indices become 9.
        surface.indices.resize(accessor.count - accessor.count % 3);
        for (std::size_t i = 0; i < surface.indices.size(); ++i) {
            const std::uint32_t index = index_at(_model, accessor, i);
            // check_views proves only that the index can be read, not that its value is sensible;
            // this keeps every stored index inside the surface's vertices.
            if (index >= vertex_count) return _fail("index beyond the vertices");
            surface.indices[i] = index;
        }
        return true;
    }

    // Builds a material once and shares it. Null means that one of its textures could not be made,
    // and that fails the whole model.
    std::shared_ptr<Material> _material(int index) {
        if (_materials[index]) return _materials[index];
        const tinygltf::Material& source = _model.materials[index];
        auto material = std::make_shared<Material>();
        const tinygltf::PbrMetallicRoughness& pbr = source.pbrMetallicRoughness;
        // The factor is taken only when it has all four numbers; otherwise the material keeps its
        // own default colour.
        if (pbr.baseColorFactor.size() == 4) {
            material->albedo_color = {pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                      pbr.baseColorFactor[2], pbr.baseColorFactor[3]};
        }
        material->metallic = static_cast<float>(pbr.metallicFactor);
        material->roughness = static_cast<float>(pbr.roughnessFactor);
        if (!_texture_slot(pbr.baseColorTexture.index, material->albedo_texture)) return nullptr;
        if (source.emissiveFactor.size() == 3) {
            material->emission_color = {source.emissiveFactor[0], source.emissiveFactor[1],
                                        source.emissiveFactor[2]};
        }
        if (!_texture_slot(source.emissiveTexture.index, material->emission_texture)) {
            return nullptr;
        }
        // Emission is on with a texture or with any channel above zero: (0, 0.2, 0) turns it on,
        // while (0, 0, 0) without a texture leaves it off.
        material->emission_enabled =
            material->emission_texture ||
            glm::any(glm::greaterThan(material->emission_color, glm::vec3(0.0f)));
        // Any other alpha mode, MASK included, leaves the blending at the material's default.
        if (source.alphaMode == "BLEND") material->blend = Material::Blend::ALPHA;
        if (source.doubleSided) material->cull = Material::Cull::DISABLED;
        _materials[index] = material;
        return material;
    }

    bool _texture_slot(int index, std::shared_ptr<Texture>& slot) {
        // Naming no texture is fine and leaves the slot alone; false is kept for a texture that is
        // named but cannot be made.
        if (index < 0) return true;
        if (static_cast<std::size_t>(index) >= _model.textures.size()) {
            return _fail("material names a missing texture");
        }
        slot = _texture(index);
        return slot != nullptr;
    }

    // The cache goes by texture, not by image: two textures naming one image decode it twice and
    // both draw on the pixel budget.
    std::shared_ptr<Texture> _texture(int index) {
        if (_textures[index]) return _textures[index];
        const int source = _model.textures[index].source;
        if (source < 0 || static_cast<std::size_t>(source) >= _model.images.size()) {
            _fail("texture names a missing image");
            return nullptr;
        }
        const tinygltf::Image& image = _model.images[source];
        // The encoded bytes lie in a buffer view, checked against its buffer by now, or
        // come from a data URI, kept by keep_encoded_image.
        const std::uint8_t* bytes = image.image.data();
        std::size_t size = image.image.size();
        if (image.bufferView >= 0) {
            const tinygltf::BufferView& view = _model.bufferViews[image.bufferView];
            bytes = _model.buffers[view.buffer].data.data() + view.byteOffset;
            size = view.byteLength;
        }
        // The decoder gets what is left of the budget, so the limit holds for all images of the
        // model together. With 100 pixels left, a 10 x 10 image still fits and the next one is
        // refused.
        auto decoded = EmbeddedImage::decode(bytes, size, _pixels_left, _error);
        if (!decoded) return nullptr;
        // Cannot go below zero, because decode returns no image larger than the budget it was
        // given.
        _pixels_left -= static_cast<std::size_t>(decoded->width) * decoded->height;
        _textures[index] =
            std::make_shared<Texture>(decoded->width, decoded->height, std::move(decoded->rgba));
        return _textures[index];
    }

    const tinygltf::Model& _model;
    std::string& _error;
    std::vector<std::shared_ptr<Material>> _materials;
    std::vector<std::shared_ptr<Texture>> _textures;
    std::vector<std::shared_ptr<Mesh>> _meshes;
    std::shared_ptr<Material> _default_material;
    std::size_t _pixels_left = GltfLoader::MAX_IMAGE_PIXELS;
};

// The parser would decode an image from its buffer view before anything has checked
// that the view lies inside its buffer; Builder::_texture decodes it after the checks.
// A data URI's bytes, which the parser has taken out of the base64 itself, are kept.
bool keep_encoded_image(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                        const unsigned char* bytes, int size, void*) {
    // True is returned even when nothing is kept, so the parse goes on. An image without usable
    // bytes fails later in _texture, and only if a material uses it.
    if (image->bufferView < 0 && bytes && size > 0) image->image.assign(bytes, bytes + size);
    return true;
}

// The parser's messages end in line breaks and may quote the file: one line of them.
std::string one_line(std::string_view text) {
    std::string line;
    for (const char c : text) {
        const bool is_break = c == '\n' || c == '\r';
        // A run of breaks becomes one space and leading breaks vanish: "a", CR, LF, "b", LF turns
        // into "a b" once the trailing space is trimmed.
        if (is_break && !line.empty() && line.back() != ' ') line += ' ';
        if (!is_break) line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return LogText::escaped(line);
}

// The whole file, once it is known to be a regular file no larger than a model may be
// and to start with a glTF binary's header: nothing more is read of any other file.
std::optional<std::vector<std::uint8_t>> read_model_file(const std::filesystem::path& file,
                                                         std::string& error) {
    // The file is examined before it is opened, since opening something like a named pipe could
    // block.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > GltfLoader::MAX_FILE_BYTES) {
        error = "file is larger than 32 MiB";
        return std::nullopt;
    }
    if (size < GlbContainer::HEADER_BYTES) {
        error = "file too short for a glTF binary";
        return std::nullopt;
    }
    std::ifstream stream(file, std::ios::binary);
    // Only the header is read at first, and the buffer grows to the file's size once that header
    // has passed.
    std::vector<std::uint8_t> bytes(GlbContainer::HEADER_BYTES);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), GlbContainer::HEADER_BYTES)) {
        error = "cannot read the file";
        return std::nullopt;
    }
    // The length in the header is not asked for here; GlbContainer::check compares it with the
    // bytes actually read.
    if (auto fault = GlbContainer::check_header(bytes.data(), bytes.size())) {
        error = *fault;
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(size));
    stream.read(reinterpret_cast<char*>(bytes.data()) + GlbContainer::HEADER_BYTES,
                static_cast<std::streamsize>(bytes.size() - GlbContainer::HEADER_BYTES));
    // Cuts the buffer to what arrived. If the file shrank after stat, the missing part then shows
    // as a truncated file and not as a tail of zeros.
    bytes.resize(GlbContainer::HEADER_BYTES + static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

// A model names no outside file: every byte it uses is inside the .glb.
bool no_file_exists(const std::string&, void*) {
    // These four stand in for the parser's file access, so a path written in the model never
    // reaches the disk.
    return false;
}
std::string no_expand(const std::string& path, void*) {
    return path;
}
bool no_read(std::vector<unsigned char>*, std::string* error, const std::string&, void*) {
    // This text ends up in the parser's message and so in the reason the caller sees.
    if (error) *error = "external files are not loaded";
    return false;
}
bool no_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

}  // namespace

std::shared_ptr<ModelScene> GltfLoader::load_from_memory(const std::vector<std::uint8_t>& bytes,
                                                         const std::string& name,
                                                         std::string& error) {
    error.clear();
    // Checked again because callers may pass bytes that never went through read_model_file. The
    // limit also keeps the narrowing of the size for the parser lossless.
    if (bytes.size() > MAX_FILE_BYTES) {
        error = "file is larger than 32 MiB";
        return nullptr;
    }
    if (const auto fault = GlbContainer::check(bytes)) {
        error = *fault;
        return nullptr;
    }
    tinygltf::Model model;
    try {
        tinygltf::TinyGLTF parser;
        // The callbacks have to be in place before the parse, which is when the parser would use
        // its own file access and image decoding.
        parser.SetFsCallbacks({no_file_exists, no_expand, no_read, no_write, nullptr});
        parser.SetImageLoader(keep_encoded_image, nullptr);
        std::string warning;
        if (!parser.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                         static_cast<unsigned int>(bytes.size()))) {
            error = error.empty() ? "glTF parse failed" : one_line(error);
            return nullptr;
        }
    } catch (const std::exception& exception) {
        error = one_line(exception.what());
        return nullptr;
    }
    // check_totals runs only if check_views found nothing; its result replaces the empty fault, so
    // either one is reported by the same branch.
    if (auto fault = check_views(model); fault || (fault = check_totals(model))) {
        error = *fault;
        return nullptr;
    }
    error.clear();
    try {
        // The totals bound what a model may ask for, yet memory can still run out; that becomes an
        // ordinary failure here.
        return Builder(model, error).build(name);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return nullptr;
    }
}

std::shared_ptr<ModelScene> GltfLoader::load_if_present(std::string_view path) {
    // Only a missing file is passed over in silence; one that exists but cannot be loaded is
    // reported by load.
    if (!AssetRoot::exists(path)) return nullptr;
    return load(path);
}

std::shared_ptr<ModelScene> GltfLoader::load(std::string_view path) {
    const std::filesystem::path file = AssetRoot::resolve(path);
    std::string error;
    std::shared_ptr<ModelScene> scene;
    if (const auto bytes = read_model_file(file, error)) {
        // The scene's root is named after the file without folder and extension:
        // assets/models/obstacle_beam.glb gives "obstacle_beam".
        scene = load_from_memory(*bytes, file.stem().string(), error);
    }
    // Reading and building failures meet here, so one load prints at most one line. The caller
    // gets null and has to cope without the model.
    if (!scene) {
        std::printf("Model load failed: %s: %s\n", LogText::escaped(path).c_str(), error.c_str());
        std::fflush(stdout);
    }
    return scene;
}
