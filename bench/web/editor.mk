# The editor benchmark for the browser: bench/web/EditorBench.cpp linked with the
# engine and game objects of `make web` (build-web/obj) into build-web/bench/,
# with the content preloaded. Run through `make bench-web`.
WEB ?= build-web
EMXX ?= em++
export NODE_PATH ?= /usr/share/nodejs

SYS := $(WEB)/sys
OUT := $(WEB)/bench
LIB_OBJECTS := $(patsubst %.cpp,$(WEB)/obj/%.o,$(shell find engine game -name '*.cpp'))
CONTENT := $(shell find content -type f)
CXXFLAGS := -std=c++20 -O2 -I. -isystem $(SYS) -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine \
  -DTARE_SOURCE_DIR='""' -MMD -MP
LDFLAGS := -O2 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  -sEXIT_RUNTIME=1 --preload-file content@/content

.PHONY: all
all: $(OUT)/editor.js $(OUT)/editor.html

$(OUT)/EditorBench.o: bench/web/EditorBench.cpp bench/EditorSample.h
	@mkdir -p $(OUT)
	@echo "em++ $<"
	@$(EMXX) $(CXXFLAGS) -c $< -o $@

$(OUT)/editor.js: $(OUT)/EditorBench.o $(LIB_OBJECTS) $(CONTENT) bench/web/editor.mk
	@echo "link $@"
	@$(EMXX) $(OUT)/EditorBench.o $(LIB_OBJECTS) $(LDFLAGS) -o $@

$(OUT)/editor.html: bench/web/editor.html
	@mkdir -p $(OUT)
	@cp $< $@

-include $(OUT)/EditorBench.d
