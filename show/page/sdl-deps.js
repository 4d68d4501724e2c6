// SDL2's audio for the web, built apart from emscripten, calls these two functions of emscripten's
// JavaScript library without naming them as its dependencies; naming them here links them in.
mergeInto(LibraryManager.library, {
  tovnik_sdl_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  tovnik_sdl_deps: function () {},
});
