/*
 * Maps each dispatcher key to a factory that builds a new assistant on each call. The keys differ
 * in case from one another, and box 128 uses frmanexo131.
 */
#include "assistants/registro.h"

#include "assistants/frmanexo103.h"
#include "assistants/frmanexo105.h"
#include "assistants/frmanexo126.h"
#include "assistants/frmanexo128.h"
#include "assistants/frmanexo317a.h"
#include "assistants/frmanexo328b.h"
#include "shell/dispatcher.h"

#include <memory>

void pRegistraAsistentes()
{
    pRegistraAnexo("frmAnexo103", [] { return std::make_unique<FrmAnexo103>(); });
    pRegistraAnexo("frmAnexo105", [] { return std::make_unique<FrmAnexo105>(); });
    pRegistraAnexo("frmanexo126", [] { return std::make_unique<FrmAnexo126>(); });
    // Box 128's assistant keeps the key it always had.
    pRegistraAnexo("frmanexo131", [] { return std::make_unique<FrmAnexo128>(); });
    pRegistraAnexo("frmanexo317A", [] { return std::make_unique<FrmAnexo317A>(); });
    pRegistraAnexo("frmanexo328B", [] { return std::make_unique<FrmAnexo328B>(); });
}
