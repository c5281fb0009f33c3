# The generator's browser page: tests/web/generator/GeneratorPage.cpp linked
# with the engine and game objects of `make web` (build-web/obj) into
# build-web/generator/, with the content preloaded. `make test-web` holds its
# levels to the desktop's; `make bench-web` times it.
WEB ?= build-web
EMXX ?= em++
export NODE_PATH ?= /usr/share/nodejs

SYS := $(WEB)/sys
OUT := $(WEB)/generator
LIB_OBJECTS := $(patsubst %.cpp,$(WEB)/obj/%.o,$(shell find engine game -name '*.cpp'))
CONTENT := $(shell find content -type f)
CXXFLAGS := -std=c++20 -O2 -I. -isystem $(SYS) -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine \
  -DTARE_SOURCE_DIR='""' -MMD -MP
LDFLAGS := -O2 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  -sEXIT_RUNTIME=1 --preload-file content@/content

.PHONY: all
all: $(OUT)/generator.js $(OUT)/generator.html

$(OUT)/GeneratorPage.o: tests/web/generator/GeneratorPage.cpp bench/GeneratorSample.h
	@mkdir -p $(OUT)
	@echo "em++ $<"
	@$(EMXX) $(CXXFLAGS) -c $< -o $@

$(OUT)/generator.js: $(OUT)/GeneratorPage.o $(LIB_OBJECTS) $(CONTENT) tests/web/generator/generator.mk
	@echo "link $@"
	@$(EMXX) $(OUT)/GeneratorPage.o $(LIB_OBJECTS) $(LDFLAGS) -o $@

$(OUT)/generator.html: tests/web/generator/generator.html
	@mkdir -p $(OUT)
	@cp $< $@

-include $(OUT)/GeneratorPage.d
