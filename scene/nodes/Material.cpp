/*
 * Records texture slots and sets texture unit state for drawing; apply leaves unit 0 active and
 * enabled, with slot 0's texture bound when there is one.
 */
#include "scene/nodes/Material.hpp"

#include "gl/GLExtensions.hpp"
#include "gl/RenderState.hpp"

#include <GL/glext.h>

namespace tovnik {

Material::Material() { nodeType = qiv::kNodeTypeMaterial; }

void Material::setTexture(int slot, Texture* texture, int32_t value)
{
    // An out-of-range slot or a null texture leaves every slot as it was.
    if (slot < 0 || slot >= kTextureSlots || texture == nullptr) {
        return;
    }
    textureIDs[slot] = static_cast<int32_t>(texture->nodeID);
    textureRefs[slot] = texture;
    textureValues[slot] = value;
}

void Material::apply() const
{
    activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    activeTexture(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    if (textureRefs[0] != nullptr) {
        textureRefs[0]->bind();
    }
    const GLint wrap = textureWrapMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace tovnik
