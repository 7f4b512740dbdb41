// Where the program finds its level data and drawing assets unless told
// otherwise (--data): the build points both at the source tree.
#pragma once

#ifndef WOBBLE_DEFAULT_DATA_DIR
#define WOBBLE_DEFAULT_DATA_DIR "data"
#endif
#ifndef WOBBLE_DEFAULT_ASSET_DIR
#define WOBBLE_DEFAULT_ASSET_DIR "assets"
#endif
