/*
 * A function-local static gives the one instance, built on the first call and kept until the
 * program exits.
 */
#include "shell/app_state.h"

AppState &app_state()
{
    static AppState state;
    return state;
}
