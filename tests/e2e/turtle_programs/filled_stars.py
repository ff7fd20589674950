# Shapes that cross themselves, filled: the turtle module's own first example
# (a star of 36 points, from (0, 0)) and a five-point star, whose middle the
# module's canvas leaves empty.
from turtle import *

color("red", "yellow")
begin_fill()
while True:
    forward(200)
    left(170)
    if abs(pos()) < 1:
        break
end_fill()

penup()
goto(-200, -150)
pendown()
color("white", "lime")
begin_fill()
for _ in range(5):
    forward(150)
    left(144)
end_fill()
done()
