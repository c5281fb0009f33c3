# The hint benchmark for the browser: bench/web/HintBench.cpp linked with the
# engine and game objects of `make web` (build-web/obj) into build-web/bench/,
# with the content preloaded and the hard levels of tests/fixtures/solver in its levels/hard. Run through `make bench-hint-web`.
WEB ?= build-web
EMXX ?= em++
export NODE_PATH ?= /usr/share/nodejs

SYS := $(WEB)/sys
OUT := $(WEB)/bench
LIB_OBJECTS := $(patsubst %.cpp,$(WEB)/obj/%.o,$(shell find engine game -name '*.cpp'))
CONTENT := $(shell find content tests/fixtures/solver -type f)
CXXFLAGS := -std=c++20 -O2 -I. -isystem $(SYS) -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine \
  -DTARE_SOURCE_DIR='""' -MMD -MP
LDFLAGS := -O2 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  -sEXIT_RUNTIME=1 --preload-file content@/content --preload-file tests/fixtures/solver@/content/levels/hard

.PHONY: all
all: $(OUT)/hint.js $(OUT)/hint.html

$(OUT)/HintBench.o: bench/web/HintBench.cpp bench/HintSample.h
	@mkdir -p $(OUT)
	@echo "em++ $<"
	@$(EMXX) $(CXXFLAGS) -c $< -o $@

$(OUT)/hint.js: $(OUT)/HintBench.o $(LIB_OBJECTS) $(CONTENT) bench/web/hint.mk
	@echo "link $@"
	@$(EMXX) $(OUT)/HintBench.o $(LIB_OBJECTS) $(LDFLAGS) -o $@

$(OUT)/hint.html: bench/web/hint.html
	@mkdir -p $(OUT)
	@cp $< $@

-include $(OUT)/HintBench.d
