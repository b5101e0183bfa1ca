/*
 * Reads kalvari-host's command line into HostOptions. Each argument that starts with a dash loses
 * one or two dashes and is split at its first "=". The name is then checked against the host's own
 * options and the toolkit's lists; the toolkit options' values are taken and dropped. The first
 * unknown option, a flag given a value, or a value option left without one at the end stops the
 * reading with a message in `problem`.
 */
#include "host/host_options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The toolkit's options that take a value, and those that take none.
constexpr std::string_view kToolkitWithValue[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "geometry",
    "title",           "icon",
    "display",         "name",
    "style",           "stylesheet",
    "session",         "qmljsdebugger",
};
// Names are compared after the dashes are removed, so "-sync" and "--sync" both match "sync".
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb",
                                              "sync"};

// A linear search over either constant list; `names` is a built-in array, hence std::end.
bool among(const auto &names, std::string_view name)
{
    return std::ranges::find(names, name) != std::end(names);
}

const char kSeeHelp[] = " (kalvari-host --help muestra las que lee)";

} // namespace

const char *const kHostHelp
    = "Uso: kalvari-host [--caption TEXTO] [--hidden] [--ready]\n"
      "Muestra una ventana titulada \"Kalvari\", como la del programa anfitrión de la familia,\n"
      "hasta que se cierra.\n"
      "\n"
      "  --caption TEXTO  la titula TEXTO en lugar de \"Kalvari\"\n"
      "  --hidden         crea la ventana sin mostrarla\n"
      "  --ready          escribe \"ready\" en la salida estándar cuando la ventana existe\n"
      "  -h, --help       muestra esta ayuda\n";

HostOptions readHostOptions(int argc, char **argv)
{
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        // A lone "-" and words with no leading dash are skipped, not reported.
        if (argument.size() < 2 || argument[0] != '-')
            continue;
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool valueGiven = equals != std::string_view::npos;
        const std::string_view given = valueGiven ? name.substr(equals + 1) : std::string_view();
        // When there is no "=", equals is npos and substr keeps the whole name.
        name = name.substr(0, equals);
        const bool takesValue = name == "caption" || among(kToolkitWithValue, name);
        const bool known = takesValue || name == "hidden" || name == "ready" || name == "h"
                           || name == "help" || among(kToolkitFlags, name);
        if (!known) {
            options.problem = "kalvari-host: no conoce la opción \"" + std::string(argument) + "\""
                              + kSeeHelp + ".";
            return options;
        }
        if (!takesValue && valueGiven) {
            options.problem = "kalvari-host: la opción \"" + std::string(argument)
                              + "\" no lleva valor" + kSeeHelp + ".";
            return options;
        }
        std::string value(given);
        // The value then comes from the next argument, and i steps past it so it is not read as an
        // option. "--caption -x" therefore sets the caption to "-x".
        if (takesValue && !valueGiven) {
            if (i + 1 == argc) {
                options.problem = "kalvari-host: a la opción \"" + std::string(argument)
                                  + "\" le falta su valor" + kSeeHelp + ".";
                return options;
            }
            value = argv[++i];
        }
        // The toolkit's options reach here and match no branch, so their values are dropped.
        if (name == "caption")
            options.caption = value;
        else if (name == "hidden")
            options.hidden = true;
        else if (name == "ready")
            options.ready = true;
        else if (name == "h" || name == "help")
            options.help = true;
    }
    return options;
}
