-- Numbers from the edges through the library functions' counts, positions and sizes.
local numbers = {0/0, 1/0, -1/0, 2^63, -2^63, 2^64, 2^53, 2^31, -2^31 - 1, -1, 0, 4294967296 + 5, 65537, 1e300}
local t = {1, 2, 3}
for _, n in ipairs(numbers) do
    pcall(string.sub, "edges", n, n)
    pcall(string.sub, "edges", 1, n)
    pcall(string.byte, "edges", n, n)
    pcall(string.find, "edges", "g", n)
    pcall(string.find, "edges", "g", n, true)
    pcall(string.match, "edges", "(d)", n)
    pcall(string.gsub, "edges", "e", "E", n)
    pcall(string.char, n)
    pcall(string.format, "%d %5.2f %x %c %s", n, n, n, n, n)
    pcall(table.concat, t, ",", n, n)
    pcall(table.insert, t, n, 4)
    pcall(table.remove, t, n)
    pcall(unpack, t, n, n)
    pcall(select, n, 1, 2, 3)
    pcall(math.floor, n)
    pcall(math.fmod, n, n)
    pcall(math.random, n)
    pcall(tostring, n)
    pcall(collectgarbage, "step", n)
    for _ in string.gmatch("a b", "%a") do end
end
