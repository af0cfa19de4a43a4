#pragma once
// Standard input, output and error as the run needs them, set up before anything else opens a
// file: a descriptor 0, 1 or 2 the caller closed is opened on /dev/null (otherwise the next
// file or connection opened would take its number, and an error message would land in it),
// and a reader gone from standard output makes its writes fail instead of ending the process.
namespace host {

void settle_standard_streams();

}  // namespace host
