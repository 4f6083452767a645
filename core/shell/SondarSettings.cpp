/*
 * Builds the default watch list afresh on each call; IsWatched ignores the names' case.
 */
#include "shell/SondarSettings.h"

namespace sondar {

std::vector<tagTraceApp> DefaultTraceApps() {
    return {{"activconsole.exe", true},  {"utbrowse.exe", true}, {"oexplore.exe", true},
            {"objectbrowser.exe", true}, {"fda.exe", true},      {"BusBuild+.exe", true}};
}

}  // namespace sondar
