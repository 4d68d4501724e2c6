/*
 * Keeps the multitexture entry points and the unit count in file-level state that loadGLExtensions
 * fills and the wrappers read. Until loading has run, multitexture is false, so activeTexture does
 * nothing and multiTexCoord2fv sends only unit 0 through glTexCoord2fv. Loading needs a current
 * context because it queries the extension string and the unit count and then resets every unit.
 * setStartupGLState relies on activeTexture, so it behaves as intended only after loading.
 */
#include "gl/GLExtensions.hpp"

#include "base/Trace.hpp"

#include <GL/glext.h>
#include <cstdio>
#include <cstring>

namespace tovnik {
namespace {

using LockArraysProc = void (*)(GLint, GLsizei);
using UnlockArraysProc = void (*)();
using ActiveTextureProc = void (*)(GLenum);
using ClientActiveTextureProc = void (*)(GLenum);
using MultiTexCoord2fProc = void (*)(GLenum, GLfloat, GLfloat);
using MultiTexCoord2fvProc = void (*)(GLenum, const GLfloat*);

// Pointers the lookup did not find stay null. unitCount starts at 1, so textureUnitCount answers 1
// before loading.
struct GLEntryPoints {
    LockArraysProc lockArrays = nullptr;
    UnlockArraysProc unlockArrays = nullptr;
    ActiveTextureProc activeTexture = nullptr;
    ClientActiveTextureProc clientActiveTexture = nullptr;
    MultiTexCoord2fProc multiTexCoord2f = nullptr;
    MultiTexCoord2fvProc multiTexCoord2fv = nullptr;
    int unitCount = 1;
};

GLEntryPoints entryPoints;
bool multitexture = false;
// Keeps the missing-multitexture message to one per run, however often loading repeats.
bool missingMultitextureReported = false;

template <typename Proc>
Proc lookUp(GLProcLookup lookup, const char* name)
{
    // The lookup's untyped pointer becomes the entry point's own signature, and a null result
    // stays null.
    return reinterpret_cast<Proc>(lookup(name));
}

// A whole word of the extension string: some lookups hand out entry points for any name.
bool extensionAdvertised(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    // Each match is accepted only when bounded by spaces or the string's ends, so a longer
    // extension name that merely contains this one is not taken. After a rejected match the search
    // resumes past it. A null extension string gives false.
    for (const char* at = extensions; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

void loadGLExtensions(GLProcLookup lookup)
{
    entryPoints.lockArrays = lookUp<LockArraysProc>(lookup, "glLockArraysEXT");
    entryPoints.unlockArrays = lookUp<UnlockArraysProc>(lookup, "glUnlockArraysEXT");
    entryPoints.activeTexture = lookUp<ActiveTextureProc>(lookup, "glActiveTextureARB");
    entryPoints.clientActiveTexture = lookUp<ClientActiveTextureProc>(lookup, "glClientActiveTextureARB");
    entryPoints.multiTexCoord2f = lookUp<MultiTexCoord2fProc>(lookup, "glMultiTexCoord2fARB");
    entryPoints.multiTexCoord2fv = lookUp<MultiTexCoord2fvProc>(lookup, "glMultiTexCoord2fvARB");
    // Only the active-texture and coordinate pointers matter; the lock, unlock, client-texture and
    // plain coordinate pointers are fetched but do not decide multitexture.
    multitexture = entryPoints.activeTexture != nullptr && entryPoints.multiTexCoord2fv != nullptr &&
                   extensionAdvertised("GL_ARB_multitexture");

    GLint units = 1;
    if (multitexture) {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    } else if (!missingMultitextureReported) {
        traceError("no multitexture support: drawing with one texture unit\n");
        missingMultitextureReported = true;
    }
    // A driver that reports zero or a negative count still gets one unit.
    entryPoints.unitCount = units > 0 ? units : 1;

    // unitCount is set before this loop, so activeTexture accepts every index here. Without
    // multitexture the count is 1 and the single pass resets unit 0.
    for (int unit = 0; unit < entryPoints.unitCount; ++unit) {
        activeTexture(GL_TEXTURE0_ARB + unit);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        // Texture parameters go to the texture object bound on the unit at this moment, not to the
        // unit itself.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glDisable(GL_TEXTURE_2D);
    }
}

void setStartupGLState()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    // Leaves unit 0 active with texturing on and unit 1 off. Without multitexture both unit
    // selections are ignored, so unit 0 is disabled and then enabled again.
    activeTexture(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    activeTexture(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);

    glShadeModel(GL_SMOOTH);

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
}

void activeTexture(GLenum unit)
{
    const int index = static_cast<int>(unit - GL_TEXTURE0_ARB);
    // Indices outside 0 to unitCount - 1 are ignored, as is every call made before multitexture is
    // found.
    if (multitexture && index >= 0 && index < entryPoints.unitCount) {
        entryPoints.activeTexture(unit);
    }
}

void multiTexCoord2fv(GLenum unit, const GLfloat* coordinates)
{
    if (multitexture) {
        const int index = static_cast<int>(unit - GL_TEXTURE0_ARB);
        if (index >= 0 && index < entryPoints.unitCount) {
            entryPoints.multiTexCoord2fv(unit, coordinates);
        }
    } else if (unit == GL_TEXTURE0_ARB) {
        glTexCoord2fv(coordinates);
    }
}

int textureUnitCount() { return entryPoints.unitCount; }

} // namespace tovnik
