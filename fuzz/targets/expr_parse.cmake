qv_add_fuzz(expr_parse LIBS qv_model)
