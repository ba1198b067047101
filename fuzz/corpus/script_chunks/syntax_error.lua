function f(a, ...) local x <const> = 1 return ... end
return f(1, 2