// Prints the home, XDG and runtime folders a test executable works with, as its tests see them:
// one "NAME=value" a line, the last the toolkit's own runtime location.

#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

int main()
{
    for (const char *name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
          "XDG_RUNTIME_DIR", "TRIVOX_WINDIR", "TRIVOX_DBUSER", "TRIVOX_DBPASSWORD"}) {
        const char *value = std::getenv(name);
        std::printf("%s=%s\n", name, value ? value : "");
    }
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    std::printf("toolkit=%s\n", runtime.toLocal8Bit().constData());
    return 0;
}
