Dim s As String = "a"
While Len(s) < 100
s = s + s
Wend
Ecrire Mid(s, 2, 3)
If Cherche("x", 1, "y", True) = 3 Then Index = 4
