#include "render/FigureRenderer.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/MessageText.h"
#include "tools/ToolCommand.h"

// Defined when the program links the figure library whole; else null, and the library is
// loaded.
extern "C" const duplora::FigureRenderer* duploraFigureRenderer(const char* version, int revision)
    __attribute__((weak));

namespace duplora {
namespace {

using RendererEntry = const FigureRenderer* (*)(const char*, int);

// The renderer, or why there is none.
struct LoadedRenderer {
    const FigureRenderer* renderer = nullptr;
    std::string failure;
};

LoadedRenderer loadedFrom(const std::filesystem::path& file) {
    const std::string shown = quotedText(file.string());
    // The library's own names are all bound as it loads (it is linked -z now), so that one
    // that does not fit this program fails here and not in the middle of a drawing; cairo
    // and the libraries below it bind theirs as they are called, as they would at a start.
    // It is never closed: the fonts it caches are freed at exit.
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        return {nullptr, "the figure library " + shown + " will not load: " +
                             escapedText(reason ? reason : "no reason given")};
    }
    const auto entry = reinterpret_cast<RendererEntry>(dlsym(library, kFigureRendererEntry));
    if (!entry)
        return {nullptr, shown + " is not a figure library of duplora"};
    const FigureRenderer* renderer = entry(DUPLORA_VERSION, kFigureRendererRevision);
    if (!renderer)
        return {nullptr, "the figure library " + shown +
                             " belongs to another version of duplora than " DUPLORA_VERSION};
    return {renderer, ""};
}

LoadedRenderer loadRenderer() {
    if (duploraFigureRenderer) {
        const FigureRenderer* linked = duploraFigureRenderer(DUPLORA_VERSION, kFigureRendererRevision);
        return {linked, linked ? "" : "the figure library linked in belongs to another version"};
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {nullptr, "cannot find the figure library: the program's own file cannot be "
                         "told (/proc/self/exe): " +
                             escapedText(error.message())};
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path places[] = {
        folder / kFigureLibraryFile,
        (folder / DUPLORA_INSTALLED_LIBRARY_DIR / kFigureLibraryFile).lexically_normal(),
    };
    for (const std::filesystem::path& place : places)
        if (std::filesystem::exists(place, error))
            return loadedFrom(place);
    return {nullptr, "the figure library " + std::string(kFigureLibraryFile) +
                         " is neither beside the program, as " + quotedText(places[0].string()) +
                         ", nor installed, as " + quotedText(places[1].string())};
}

}  // namespace

const FigureRenderer& figureRenderer() {
    static const LoadedRenderer loaded = loadRenderer();
    if (!loaded.renderer)
        throw ToolFailure{"cannot draw the figure", loaded.failure};
    return *loaded.renderer;
}

}  // namespace duplora
