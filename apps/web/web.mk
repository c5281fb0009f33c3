# The browser build: em++ compiles the engine, the game and apps/web into
# build-web/ (index.html, tare.js, tare.wasm, tare.data with the baked
# content and the UI font, the manifest, icons and the offline service worker).
# Run through `make web`; it never touches the desktop build folders.
WEB ?= build-web
FONT ?= /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
EMXX ?= em++
HOST_CXX ?= c++
export NODE_PATH ?= /usr/share/nodejs

# em++ sees only these system headers: the whole of /usr/include would shadow
# its own C and C++ libraries.
SYS := $(WEB)/sys
SOURCES := $(shell find engine game -name '*.cpp') $(wildcard apps/web/*.cpp)
OBJECTS := $(patsubst %.cpp,$(WEB)/obj/%.o,$(SOURCES))
CONTENT := $(shell find content -type f)

# For size (-Os): the download is what a phone on a slow network waits for
# first. It costs the first frame on a fast one: at -O2 (90 KB of gzip more)
# the content loads and the first frame draws about 100 ms sooner in
# headless Chromium, the renderer alone at -O2 (30 KB more) about half that.
OPT := -Os
CXXFLAGS = -std=c++20 $(OPT) -I. -isystem $(SYS) -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine \
  -DTARE_SOURCE_DIR='""' -MMD -MP
LDFLAGS := -Os -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_PREINITIALIZED_CONTEXT=1 -lopenal -sALLOW_MEMORY_GROWTH=1 \
  -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_tare_driver,_tare_probe,_tare_frame_ms,_tare_pixel_ratio,_tare_frames_drawn,_tare_audio_state,_tare_open_link,_tare_access_focus,_tare_access_activate,_tare_system_reduced_motion,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=ccall -sMODULARIZE=0 \
  --preload-file $(WEB)/content@/content --preload-file $(WEB)/font.ttf@$(FONT)

# The objects are made again when the compile flags change: their text is
# kept beside them and rewritten only when it differs.
FLAGS := $(WEB)/cxxflags
FLAGS_TEXT := $(CXXFLAGS)
ifneq ($(file <$(FLAGS)),$(FLAGS_TEXT))
$(shell mkdir -p $(WEB))
$(file >$(FLAGS),$(FLAGS_TEXT))
endif

# The web build has no EGL: the headless context's fields stay unused there.
$(WEB)/obj/engine/render/HeadlessContext.o: CXXFLAGS += -Wno-unused-private-field

.PHONY: all
all: $(WEB)/tare.js $(WEB)/index.html $(WEB)/manifest.webmanifest $(WEB)/icon-192.png $(WEB)/maker.js \
  $(WEB)/maker-worker.js $(WEB)/sw.js

$(SYS)/.stamp:
	@mkdir -p $(SYS)
	@for d in glm nlohmann stb; do ln -sfn /usr/include/$$d $(SYS)/$$d; done
	@touch $@

$(WEB)/obj/%.o: %.cpp $(SYS)/.stamp $(FLAGS)
	@mkdir -p $(dir $@)
	@echo "em++ $<"
	@$(EMXX) $(CXXFLAGS) -c $< -o $@

$(WEB)/tare.js: $(OBJECTS) $(WEB)/content.stamp $(WEB)/font.ttf apps/web/web.mk
	@echo "link $@"
	@$(EMXX) $(OBJECTS) $(LDFLAGS) -o $@

# The background level maker, run in a Web Worker (apps/web/maker-worker.js)
# so that its searches never stop the page's frames: the generator built
# with the content as written (it reads the level files as text). The page
# starts it only when a mode needs a made level, so it is no part of the
# first download.
MAKER_OBJECTS := $(patsubst %.cpp,$(WEB)/obj/%.o,$(shell find engine game -name '*.cpp')) \
  $(WEB)/obj/apps/web/worker/MakerWorker.o
MAKER_LDFLAGS := -O2 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sALLOW_MEMORY_GROWTH=1 \
  -sENVIRONMENT=worker -sEXPORTED_FUNCTIONS=_main,_tare_make -sEXPORTED_RUNTIME_METHODS=ccall \
  --preload-file content@/content
$(WEB)/maker.js: $(MAKER_OBJECTS) $(CONTENT) apps/web/web.mk
	@echo "link $@"
	@$(EMXX) $(MAKER_OBJECTS) $(MAKER_LDFLAGS) -o $@

$(WEB)/maker-worker.js: apps/web/maker-worker.js
	@cp $< $@

# The content as the browser reads it (tools/bake/Bake.h): the scene, levels
# and prefabs as MessagePack, the meshes' occlusion baked, by a tool built for
# this machine from the few engine files it needs.
BAKE := $(WEB)/host/tare_bake
BAKE_SOURCES := tools/bake/Bake.cpp tools/bake/BakeMain.cpp engine/render/Mesh.cpp engine/render/MeshKit.cpp \
  engine/render/MeshOcclusion.cpp engine/core/Math.cpp
$(BAKE): $(BAKE_SOURCES) $(wildcard tools/bake/*.h engine/render/*.h engine/core/*.h engine/scene/*.h)
	@mkdir -p $(dir $@)
	@echo "c++ $@"
	@$(HOST_CXX) -std=c++20 -O2 -I. $(BAKE_SOURCES) -o $@

$(WEB)/content.stamp: $(CONTENT) $(BAKE)
	@$(BAKE) content $(WEB)/content
	@touch $@

# The UI font cut down to Latin-1, common punctuation and every character of
# the string tables (the renderer draws each glyph as it is first needed;
# others show the replacement mark): a small part of the download. Without
# its hinting, which the rasteriser never reads: the same outlines.
GLYPHS := U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20AC,U+2190-2193,U+2713,U+FFFD
STRINGS := $(wildcard content/strings/*.json)
$(WEB)/font.ttf: $(FONT) $(STRINGS) apps/web/web.mk
	@mkdir -p $(WEB)
	@python3 -c 'import json,sys; print("".join(sorted({c for f in sys.argv[1:] for c in json.dumps(json.load(open(f)), ensure_ascii=False)})))' \
	  $(STRINGS) > $(WEB)/glyphs.txt
	@pyftsubset $< --unicodes='$(GLYPHS)' --text-file=$(WEB)/glyphs.txt --layout-features=kern --no-hinting --output-file=$@ 2>/dev/null

# The page's own texts come from the string tables' page_* keys.
$(WEB)/index.html: apps/web/index.html apps/web/page_texts.py $(STRINGS)
	@mkdir -p $(WEB)
	@python3 apps/web/page_texts.py $< content/strings $@

$(WEB)/manifest.webmanifest: apps/web/manifest.webmanifest
	@cp $< $@

$(WEB)/icon-192.png: packaging/make_icons.py
	@python3 $< web $(WEB)

# The service worker's cache name carries a hash of the build, so a new build
# replaces the old cache instead of serving it.
$(WEB)/sw.js: apps/web/sw.js $(WEB)/tare.js $(WEB)/index.html $(WEB)/manifest.webmanifest $(WEB)/icon-192.png \
  $(WEB)/maker.js $(WEB)/maker-worker.js
	@hash=$$(cat $(WEB)/tare.js $(WEB)/tare.wasm $(WEB)/tare.data $(WEB)/index.html $(WEB)/maker.js $(WEB)/maker.wasm \
	  $(WEB)/maker.data $(WEB)/maker-worker.js | sha256sum | cut -c1-16); \
	  sed "s/@BUILD@/$$hash/" $< > $@

-include $(OBJECTS:.o=.d) $(WEB)/obj/apps/web/worker/MakerWorker.d
