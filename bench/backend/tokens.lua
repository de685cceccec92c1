# SPDX-License-Identifier: GPL-3.0-or-later
-- wrk: every request carries the bearer token of another registered device.
local tokens = {}
for line in io.lines(os.getenv("VELMOR_BENCH_TOKENS")) do
    tokens[#tokens + 1] = line
end
local counter = math.random(1, #tokens)

request = function()
    counter = counter % #tokens + 1
    return wrk.format("GET", nil, {
        ["Accept"] = "application/json",
        ["Content-Type"] = "application/json",
        ["Authorization"] = "Bearer " .. tokens[counter],
    })
end
