// The adapters between the command line and the rest of the program. Each member of the pipeline is a few
// lines over a unit of the photo list, the size rules or the imaging layer; a member left unset makes the
// command line stop with "not wired yet" (after --help and usage errors, which need none of them).
#include "cli/CliPipeline.h"

namespace zorvanta {

CliPipeline MakeCliPipeline() {
    CliPipeline pipeline;
    // TO WIRE, each over the unit named:
    // walkFolder      - the folder walk of the folder chooser (photolist), every file in its order.
    // isAcceptedPhoto - the accepted-extension check (photolist).
    // readHeader      - ReadImageHeader(path) (imaging): width and height, nothing when unreadable.
    // newSize         - the size rules (sizing): CliSizeMode::BoxFit -> the add-time box-fit rule,
    //                   ExactBox -> the exact-box rule, Percent -> the percent rule with widthPercent and
    //                   heightPercent; targets targetWidth x targetHeight.
    // outputPath      - ComposeOutputPath(...) (imaging) with options.affix, options.affixAt, the folder
    //                   text and OutputFormat from options.format.
    // renderAndWrite  - RenderAndWrite(PhotoJob) (imaging): a PhotoJob from the photo (source, new size,
    //                   output path) and options.method (ScalingMethod), options.gray, options.format,
    //                   options.quality; returns its failure reason.
    return pipeline;
}

} // namespace zorvanta
