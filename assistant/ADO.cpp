#include "ADO.h"
#include "AdoxJro.h"
#include "Unit1.h"
#include <exception>

// Both engine objects write beside the user's file and put the result in place themselves, so no
// copy goes through the temporary folder and nothing of ours outlives a failure.

bool CreateAccessDatabase(const QString &path, const QString &password) {
    if (path.isEmpty())
        return false;
    try {
        adox::Catalog().Create(assistant::fillJetConnectionFormat(path, password));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CompactAccessDatabase(const QString &path, const QString &sourcePassword,
                           const QString &destPassword) {
    if (path.isEmpty())
        return false;
    try {
        jro::JetEngine().CompactDatabaseInPlace(assistant::fillJetConnectionFormat(path, sourcePassword),
                                                destPassword);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
