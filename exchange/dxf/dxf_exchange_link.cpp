/*
 * Runs each DXF import or export of the model view through a CModelDxfExchange that lives only for
 * that call. Import copies the options in and returns the exchange's result; Export writes to a
 * replacement file, which is committed only once its stream has been flushed and closed without
 * error.
 */
#include "exchange/dxf/dxf_exchange_link.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "framework/core/replacing_file.h"
#include "exchange/dxf/model_dxf_exchange.h"

namespace {

class DxfExchange : public CDxfExchangeLink {
public:
    bool Import(std::FILE* file, CQuarvelDoc& document, const Options& options) override {
        CModelDxfExchange exchange(file, &document, nullptr);
        exchange.SetKinds(options.kinds);
        exchange.SetSingleKind(options.single_kind);
        exchange.SetInstallStage(options.install_stage);
        exchange.SetArcSegments(options.arc_segments);
        exchange.SetTolerance(options.epsilon);
        return exchange.Import();
    }

    bool Export(const std::filesystem::path& path, CQuarvelDoc& document, GKT_ViewMapper& mapper,
                const Options& options, int& error) override {
        GKT_ReplacingFile target;
        if (!target.create(path, error)) return false;
        // fclose closes the descriptor it wraps, so the stream gets a duplicate and target keeps
        // its own.
        const int descriptor = ::dup(target.fd());
        std::FILE* stream = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
        if (!stream) {
            error = errno;
            if (descriptor >= 0) ::close(descriptor);
            target.discard();
            return false;
        }
        bool written = false;
        {
            // The exchange writes through the stream, so its scope ends before fclose.
            CModelDxfExchange exchange(stream, &document, &mapper);
            exchange.SetKinds(options.kinds);
            exchange.ExportToDialogPath(path);
            written = exchange.FlushWritten();
        }
        // Cleared so that a failure known only from FlushWritten is reported as EIO, not as a
        // stale errno.
        errno = 0;
        if (std::fclose(stream) != 0 || !written) {
            error = errno ? errno : EIO;
            target.discard();
            return false;
        }
        return target.commit(true, error);
    }
};

}  // namespace

std::unique_ptr<CDxfExchangeLink> MakeDxfExchange() { return std::make_unique<DxfExchange>(); }
