// The meaning index file reader, on random and mutated valid files: a file is
// either refused with an error or read whole and consistent; searching it never
// reads out of bounds.
#include "library/MeaningSearchError.h"
#include "library/VectorIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const VectorIndex index = VectorIndex::fromData(QByteArrayView(data, qsizetype(size)));
        if (index.dimension() < 1 || index.count() < 1
            || index.vectors().size() != std::size_t(index.count()) * std::size_t(index.dimension()))
            std::abort();
        std::vector<float> query(std::size_t(index.dimension()), 1.0f);
        const auto matches = index.search(query, 5);
        if (matches.size() > std::min<qsizetype>(5, index.count()))
            std::abort();
        query.pop_back();
        if (!index.search(query, 5).isEmpty())
            std::abort();
    } catch (const MeaningSearchError&) {
    }
    return 0;
}
