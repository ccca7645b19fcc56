/*
 * Keeps mesh data in CPU arrays and mirrors it to one interleaved vertex buffer and one index
 * buffer. Setters that alter uploaded data bump version_, and BindForDraw uploads again when
 * gpuVersion_ lags behind it. Submeshes are consecutive ranges of a single index array, in submesh
 * order without gaps, and the submesh and index setters maintain that layout. Positions must be
 * set before indices, because SetIndices validates against the current vertices.
 */
#include "engine/gfx/scene/Mesh.h"

#include "engine/core/Log.h"
#include "engine/gfx/GlStateCache.h"
#include "engine/gfx/GraphicsDevice.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace eng {

namespace {
// Has to agree with the size of uvs_ and with the four UV slots in the vertex layout of
// BindForDraw.
constexpr int kUvChannels = 4;

void CheckChannel(int channel) {
    if (channel < 0 || channel >= kUvChannels) {
        throw std::out_of_range(fmt::format("UV channel {} is outside 0..{}", channel, kUvChannels - 1));
    }
}
}  // namespace

Mesh::~Mesh() {
    // GL names mean something only to the device generation that created them. After a device
    // change the same numbers could belong to other objects, so nothing is deleted then.
    // Generation 0 is the initial value, from before the first upload.
    if (gpuGeneration_ != 0 && gpuGeneration_ == GraphicsDevice::Generation() &&
        GraphicsDevice::Available()) {
        if (vao_) {
            // GL may hand a deleted name out again, so the cache has to drop it first; otherwise a
            // new vertex array with the same number could be taken for one already bound.
            GlStateCache::ForgetVertexArray(vao_);
            glDeleteVertexArrays(1, &vao_);
        }
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ebo_) glDeleteBuffers(1, &ebo_);
    }
}

// The GPU names and versions keep their initial values, so the copy creates and uploads its own
// buffers on its first draw and the two destructors do not delete the same objects.
Mesh::Mesh(const Mesh& other)
    : Object(other),
      name(other.name),
      vertices_(other.vertices_),
      normals_(other.normals_),
      tangents_(other.tangents_),
      colors_(other.colors_),
      indices_(other.indices_),
      subMeshes_(other.subMeshes_),
      indexFormat_(other.indexFormat_),
      bounds_(other.bounds_) {
    for (int i = 0; i < kUvChannels; ++i) uvs_[i] = other.uvs_[i];
}

const std::vector<Vector4>& Mesh::uv(int channel) const {
    CheckChannel(channel);
    return uvs_[channel];
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
    vertices_.assign(positions.begin(), positions.end());
    Changed();
}
void Mesh::SetNormals(std::span<const Vector3> normals) {
    normals_.assign(normals.begin(), normals.end());
    Changed();
}
void Mesh::SetTangents(std::span<const Vector4> tangents) {
    tangents_.assign(tangents.begin(), tangents.end());
    Changed();
}
void Mesh::SetColors(std::span<const Color> colors) {
    colors_.assign(colors.begin(), colors.end());
    Changed();
}
void Mesh::SetUVs(int channel, std::span<const Vector2> uvs) {
    CheckChannel(channel);
    uvs_[channel].clear();
    // Sets are stored padded to four components, which lets the upload use one vec4 layout
    // whatever width was supplied.
    for (const Vector2& v : uvs) uvs_[channel].push_back({v.x, v.y, 0.0f, 0.0f});
    Changed();
}
void Mesh::SetUVs(int channel, std::span<const Vector3> uvs) {
    CheckChannel(channel);
    uvs_[channel].clear();
    for (const Vector3& v : uvs) uvs_[channel].push_back({v.x, v.y, v.z, 0.0f});
    Changed();
}
void Mesh::SetUVs(int channel, std::span<const Vector4> uvs) {
    CheckChannel(channel);
    uvs_[channel].assign(uvs.begin(), uvs.end());
    Changed();
}

void Mesh::SetIndexFormat(IndexFormat format) {
    // Narrowing is checked before anything changes, so a throw leaves the mesh as it was. Index
    // 65535 still passes and 65536 throws. The stored indices are compared without baseVertex,
    // since that is added outside the 16-bit value.
    if (format == IndexFormat::UInt16) {
        for (std::size_t s = 0; s < subMeshes_.size(); ++s) {
            const SubMeshDescriptor& d = subMeshes_[s];
            for (int i = 0; i < d.indexCount; ++i) {
                if (indices_[static_cast<std::size_t>(d.indexStart + i)] > 0xFFFFu) {
                    throw std::invalid_argument("Mesh '" + name + "' has indices beyond the 16-bit range");
                }
            }
        }
    }
    indexFormat_ = format;
    Changed();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw std::out_of_range("subMeshCount must not be negative");
    // Removing from the back works because the last submesh owns the tail of the index array. With
    // submeshes of 6 and 3 indices, shrinking to one erases entries 6 to 8 and leaves the first
    // range untouched.
    while (static_cast<int>(subMeshes_.size()) > count) {
        const SubMeshDescriptor last = subMeshes_.back();
        indices_.erase(indices_.begin() + last.indexStart,
                       indices_.begin() + last.indexStart + last.indexCount);
        subMeshes_.pop_back();
    }
    while (static_cast<int>(subMeshes_.size()) < count) {
        SubMeshDescriptor d;
        // An empty submesh starts at the end of the array, which keeps the ranges contiguous.
        d.indexStart = static_cast<int>(indices_.size());
        subMeshes_.push_back(d);
    }
    Changed();
}

const SubMeshDescriptor& Mesh::GetSubMesh(int index) const {
    if (index < 0 || index >= subMeshCount()) {
        throw std::out_of_range(fmt::format("Mesh '{}' has no submesh {}", name, index));
    }
    return subMeshes_[static_cast<std::size_t>(index)];
}

std::vector<int> Mesh::GetIndices(int submesh) const {
    const SubMeshDescriptor& d = GetSubMesh(submesh);
    std::vector<int> result;
    result.reserve(static_cast<std::size_t>(d.indexCount));
    for (int i = 0; i < d.indexCount; ++i) {
        result.push_back(static_cast<int>(indices_[static_cast<std::size_t>(d.indexStart + i)]));
    }
    return result;
}

void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int submesh, bool calculateBounds,
                      int baseVertex) {
    if (submesh < 0) throw std::out_of_range("submesh must not be negative");
    // All validation comes before the first change to the mesh, so rejected input leaves the
    // submeshes and indices intact.
    if (topology == MeshTopology::Triangles && indices.size() % 3 != 0) {
        throw std::invalid_argument(
            fmt::format("Mesh '{}': triangle list length {} is not a multiple of 3", name, indices.size()));
    }
    if (topology == MeshTopology::Lines && indices.size() % 2 != 0) {
        throw std::invalid_argument(
            fmt::format("Mesh '{}': line list length {} is odd", name, indices.size()));
    }
    std::vector<uint32_t> converted;
    converted.reserve(indices.size());
    for (int index : indices) {
        // The sum is widened to 64 bits so that a large index plus baseVertex cannot overflow int.
        // The raw index must not be negative either, even if baseVertex would bring it into range,
        // because it is stored unsigned.
        const long long vertex = static_cast<long long>(index) + baseVertex;
        if (index < 0 || vertex < 0 || vertex >= vertexCount()) {
            throw std::invalid_argument(
                fmt::format("Mesh '{}': index {} is outside the {} vertices", name, index, vertexCount()));
        }
        // Only the raw index has to fit in 16 bits: with baseVertex 70000, index 5 reaches vertex
        // 70005 and is accepted if that vertex exists.
        if (indexFormat_ == IndexFormat::UInt16 && index > 0xFFFF) {
            throw std::invalid_argument(
                fmt::format("Mesh '{}': index {} needs the 32-bit index format", name, index));
        }
        converted.push_back(static_cast<uint32_t>(index));
    }
    if (submesh >= subMeshCount()) SetSubMeshCount(submesh + 1);
    // Taken after the possible growth above, which can reallocate the list and would invalidate an
    // earlier reference.
    SubMeshDescriptor& d = subMeshes_[static_cast<std::size_t>(submesh)];
    d.topology = topology;
    d.baseVertex = baseVertex;
    Bounds b;
    bool first = true;
    for (uint32_t i : converted) {
        // A negative baseVertex works through unsigned wrap-around: index 5 with baseVertex -2
        // gives 3. The range check above has already ensured that the result is a real vertex.
        const Vector3& p = vertices_[static_cast<std::size_t>(i + static_cast<uint32_t>(baseVertex))];
        // The box starts at the first point rather than at a default box, which would pull the
        // origin into the bounds.
        if (first) {
            b = Bounds(p, Vector3::zero());
            first = false;
        } else {
            b.Encapsulate(p);
        }
    }
    d.bounds = b;
    RebuildSubMeshOffsets(submesh, std::move(converted));
    // The submesh's own bounds are updated regardless; passing false only keeps the bounds of the
    // whole mesh, such as a box given to SetBounds.
    if (calculateBounds) RecalculateBounds();
    Changed();
}

void Mesh::RebuildSubMeshOffsets(int changed, std::vector<uint32_t> newIndices) {
    SubMeshDescriptor& d = subMeshes_[static_cast<std::size_t>(changed)];
    // The old range is cut out using the old indexCount, so the count may only be overwritten
    // after the erase.
    indices_.erase(indices_.begin() + d.indexStart, indices_.begin() + d.indexStart + d.indexCount);
    indices_.insert(indices_.begin() + d.indexStart, newIndices.begin(), newIndices.end());
    d.indexCount = static_cast<int>(newIndices.size());
    int start = 0;
    // Later ranges shift when the length changes, so the starts are summed afresh. With counts 6,
    // 3 and 6, replacing the middle one by 9 indices gives starts 0, 6 and 15.
    for (SubMeshDescriptor& s : subMeshes_) {
        s.indexStart = start;
        start += s.indexCount;
    }
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Bounds b(vertices_[0], Vector3::zero());
    for (const Vector3& p : vertices_) b.Encapsulate(p);
    // Bounds are not part of the GPU buffers, so the version is not bumped here.
    bounds_ = b;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(vertices_.size(), Vector3::zero());
    for (const SubMeshDescriptor& d : subMeshes_) {
        if (d.topology != MeshTopology::Triangles) continue;
        for (int i = 0; i + 2 < d.indexCount; i += 3) {
            const std::size_t a =
                indices_[static_cast<std::size_t>(d.indexStart + i)] + static_cast<uint32_t>(d.baseVertex);
            const std::size_t b = indices_[static_cast<std::size_t>(d.indexStart + i + 1)] +
                                  static_cast<uint32_t>(d.baseVertex);
            const std::size_t c = indices_[static_cast<std::size_t>(d.indexStart + i + 2)] +
                                  static_cast<uint32_t>(d.baseVertex);
            // Clockwise front faces in this left-handed frame: (b - a) × (c - a) points out of the front.
            const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is added without normalizing: its length is twice the triangle's
            // area, so larger triangles weigh more. Smoothing happens only where triangles use the
            // same vertex index; coincident but separate vertices keep separate normals.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n.Normalize();
    normals_ = std::move(normals);
    Changed();
}

// The index format survives, so a mesh switched to 32-bit indices can be refilled without setting
// it again.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    for (auto& uv : uvs_) uv.clear();
    indices_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    Changed();
}

bool Mesh::BindForDraw() {
    if (!GraphicsDevice::Available() || vertices_.empty()) return false;
    // Names from an earlier device generation are dropped without a delete call. Since version_
    // starts at 1 and only grows, resetting gpuVersion_ to 0 forces a full upload.
    if (gpuGeneration_ != GraphicsDevice::Generation()) {
        vao_ = vbo_ = ebo_ = 0;
        gpuGeneration_ = GraphicsDevice::Generation();
        gpuVersion_ = 0;
    }
    if (vao_ == 0) {
        // The glCreate calls make real objects at once, so the label and the setup below work
        // without binding anything and leave the cached GL state alone.
        glCreateVertexArrays(1, &vao_);
        glCreateBuffers(1, &vbo_);
        glCreateBuffers(1, &ebo_);
        glObjectLabel(GL_VERTEX_ARRAY, vao_, -1, name.c_str());
    }
    if (gpuVersion_ != version_) {
        // Interleaved: position 3, normal 3, tangent 4, colour 4, uv 4 × 4 = 30 floats.
        constexpr int kStride = 30;
        const std::size_t n = vertices_.size();
        // A channel counts only if it has one entry per vertex. Otherwise its floats stay 0, or
        // white for colours, while the attribute remains enabled, so the layout is the same for
        // any mix of channels.
        const bool hasNormals = normals_.size() == n;
        const bool hasTangents = tangents_.size() == n;
        const bool hasColors = colors_.size() == n;
        std::vector<float> data(n * kStride, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            float* v = &data[i * kStride];
            v[0] = vertices_[i].x;
            v[1] = vertices_[i].y;
            v[2] = vertices_[i].z;
            if (hasNormals) {
                v[3] = normals_[i].x;
                v[4] = normals_[i].y;
                v[5] = normals_[i].z;
            }
            if (hasTangents) {
                v[6] = tangents_[i].x;
                v[7] = tangents_[i].y;
                v[8] = tangents_[i].z;
                v[9] = tangents_[i].w;
            }
            const Color c = hasColors ? colors_[i] : Color::white();
            v[10] = c.r;
            v[11] = c.g;
            v[12] = c.b;
            v[13] = c.a;
            for (int ch = 0; ch < kUvChannels; ++ch) {
                if (uvs_[ch].size() != n) continue;
                const Vector4& uv = uvs_[ch][i];
                // The UV sets follow the first 14 floats: set 2 starts at 14 + 2 * 4 = 22,
                // matching attribute 6 in the offsets table.
                v[14 + ch * 4 + 0] = uv.x;
                v[14 + ch * 4 + 1] = uv.y;
                v[14 + ch * 4 + 2] = uv.z;
                v[14 + ch * 4 + 3] = uv.w;
            }
        }
        glNamedBufferData(vbo_, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                          GL_STATIC_DRAW);
        if (indexFormat_ == IndexFormat::UInt16) {
            // The narrowing loses nothing, because SetIndices and SetIndexFormat both reject
            // values above 65535 for this format.
            std::vector<uint16_t> small(indices_.begin(), indices_.end());
            glNamedBufferData(ebo_, static_cast<GLsizeiptr>(small.size() * sizeof(uint16_t)),
                              small.empty() ? nullptr : small.data(), GL_STATIC_DRAW);
        } else {
            glNamedBufferData(ebo_, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                              indices_.empty() ? nullptr : indices_.data(), GL_STATIC_DRAW);
        }
        glVertexArrayVertexBuffer(vao_, 0, vbo_, 0, kStride * sizeof(float));
        glVertexArrayElementBuffer(vao_, ebo_);
        const int sizes[8] = {3, 3, 4, 4, 4, 4, 4, 4};
        const int offsets[8] = {0, 3, 6, 10, 14, 18, 22, 26};
        for (GLuint a = 0; a < 8; ++a) {
            glEnableVertexArrayAttrib(vao_, a);
            // Offsets are passed in bytes: attribute 5 starts at float 18, which is byte 72 of the
            // 120-byte vertex.
            glVertexArrayAttribFormat(vao_, a, sizes[a], GL_FLOAT, GL_FALSE,
                                      static_cast<GLuint>(offsets[a] * sizeof(float)));
            glVertexArrayAttribBinding(vao_, a, 0);
        }
        gpuVersion_ = version_;
    }
    GlStateCache::BindVertexArray(vao_);
    return true;
}

}  // namespace eng
